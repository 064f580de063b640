import QtQuick 2.15

SelectCountry { autostart: true }
