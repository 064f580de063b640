import QtQuick 2.15
import RORAzo 1.0

// The big button of the speed test: its caption follows the test's state.
BigButton {
    justButton: true
    currLayout: Speedtest.state === Speedtest.Running ? 12 : Speedtest.state === Speedtest.Paused ? 11 : 10
}
