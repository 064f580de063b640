import QtQuick 2.15
QtObject {
    enum State { NotAvailable, Checking, Available }
    property string ip: ""
    property string country: ""
    property string countryCode: ""
    property int state: 0
}
