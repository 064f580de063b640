import QtQuick 2.15

SelectServer { autostart: true }
