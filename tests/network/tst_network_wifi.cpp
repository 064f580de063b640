/*
 * Drives WinNativeWifi with simulated WLAN notifications and checks the record it keeps for an
 * interface, the interfacesChanged signal and its cleanup. Notifications arrive asynchronously, so
 * a test raises them, calls settle() and only then reads records or counters. Interfaces are
 * announced by GUID but looked up by LUID, so both the network interface and the WLAN interface
 * matter in the setup. The last tests need no client: they check how NetworkConnection turns raw
 * SSID bytes into text.
 */
#include "core/error.h"
#include "network/networkconnection.h"
#include "simnetwork.h"
#include "testenv.h"
#include "network/winnativewifi.h"

#include "winapi/sim/control.h"

#include <QtTest>

#include <atomic>

using namespace winapi;

class TestNetworkWifi : public QObject
{
    Q_OBJECT
private:
    zvtest::TestWorkDir m_dir;
    sim::SimNetworkInterface m_itf;

    // Atomic because the signal handler writes these on the emitting thread while the test reads
    // them on its own.
    struct Counter
    {
        std::atomic<int> emitted{0};
        std::atomic<bool> onGuiThread{false};
    };

    // The direct connection runs the handler on the thread that emits, which is what makes the
    // thread check meaningful; a queued one would run on the receiver's thread. The handler holds
    // a reference to c, so call settle() before c goes out of scope.
    void watch(WinNativeWifi& wifi, Counter& c)
    {
        connect(&wifi, &WinNativeWifi::interfacesChanged, &wifi, [&c] {
            ++c.emitted;
            if (QThread::currentThread() == qApp->thread())
                c.onGuiThread = true;
        }, Qt::DirectConnection);
    }

    // A failed QVERIFY here marks the test as failed but returns only from settle(), so the
    // calling test still runs on.
    static void settle() { QVERIFY(sim::waitForWlanNotifications()); }

    static WLAN_NOTIFICATION_DATA acm(std::uint32_t code, const QUuid& guid)
    {
        WLAN_NOTIFICATION_DATA data;
        data.NotificationSource = WLAN_NOTIFICATION_SOURCE_ACM;
        data.NotificationCode = code;
        data.InterfaceGuid = guid;
        return data;
    }

    // Relies on ssidLength, not on a terminator. Latin-1 gives one character per byte, so the text
    // is as long as the SSID.
    QString ssidOf(const WifiInterfaceRecord& r)
    {
        return QString::fromLatin1(reinterpret_cast<const char*>(r.ssid), int(r.ssidLength));
    }

private slots:
    void init()
    {
        sim::resetMachine();
        m_itf = zvtest::simWifi(2);
        sim::addNetworkInterface(m_itf);
        sim::addWlanInterface(m_itf.guid, m_itf.description);
        QVERIFY(sim::waitForIpHelperNotifications());
        settle();
    }

    void connectedAtConstruction()
    {
        // Connected and settled before the client exists, so the record has to come from what the
        // constructor reads, not from a notification.
        sim::wlanConnect(m_itf.guid, "Hello", false);
        settle();
        WinNativeWifi wifi;
        const auto r = wifi.interfaceRecord(m_itf.luid.Value);
        QVERIFY(r);
        QVERIFY(r->associated);
        QCOMPARE(r->ssidLength, 5u);
        QCOMPARE(ssidOf(*r), QStringLiteral("Hello"));
        QVERIFY(!r->securityEnabled);
        QVERIFY(!wifi.interfaceRecord(12345));
    }

    void connectAndDisconnectNotifications()
    {
        WinNativeWifi wifi;
        Counter c;
        watch(wifi, c);
        QVERIFY(!wifi.interfaceRecord(m_itf.luid.Value)->associated);

        sim::wlanConnect(m_itf.guid, "Office", true);
        settle();
        auto r = wifi.interfaceRecord(m_itf.luid.Value);
        QVERIFY(r->associated);
        QVERIFY(r->securityEnabled);
        QCOMPARE(ssidOf(*r), QStringLiteral("Office"));
        QCOMPARE(c.emitted.load(), 1);
        // The notification is handled on a thread other than the GUI thread, so receivers of a
        // direct connection must be ready for that.
        QVERIFY(!c.onGuiThread);

        sim::wlanDisconnect(m_itf.guid);
        settle();
        r = wifi.interfaceRecord(m_itf.luid.Value);
        QVERIFY(!r->associated);
        QCOMPARE(r->ssidLength, 0u);
        QCOMPARE(c.emitted.load(), 2);
    }

    void longSsidCutTo32()
    {
        WinNativeWifi wifi;
        // An 802.11 SSID has at most 32 bytes, so 8 of these 40 must be dropped.
        const QByteArray forty(40, 'x');
        sim::wlanConnect(m_itf.guid, forty, true);
        settle();
        const auto r = wifi.interfaceRecord(m_itf.luid.Value);
        QCOMPARE(r->ssidLength, 32u);
        QCOMPARE(ssidOf(*r), QString(32, QLatin1Char('x')));
    }

    void disconnectingWhenNotAssociated()
    {
        WinNativeWifi wifi;
        Counter c;
        watch(wifi, c);
        // An announced message that never comes fails the test, so this also proves that the
        // notification was handled, although no signal follows.
        QTest::ignoreMessage(QtInfoMsg, "Interface 802.11-2 disconnecting, but was not associated");
        sim::raiseWlanNotification(acm(wlan_notification_acm_disconnecting, m_itf.guid));
        settle();
        QCOMPARE(c.emitted.load(), 0);
    }

    void arrivalTwice()
    {
        const auto other = zvtest::simWifi(4);
        // Added as a network interface but not as a WLAN interface: the GUID has a LUID, yet the
        // client doesn't know the interface until its arrival is announced.
        sim::addNetworkInterface(other);
        QVERIFY(sim::waitForIpHelperNotifications());
        WinNativeWifi wifi;
        Counter c;
        watch(wifi, c);
        QVERIFY(!wifi.interfaceRecord(other.luid.Value));
        QTest::ignoreMessage(QtInfoMsg, "Interface 802.11-4 interface connected");
        QTest::ignoreMessage(QtInfoMsg, "Interface 802.11-4 interface connnected - was already known, ignored");
        sim::raiseWlanNotification(acm(wlan_notification_acm_interface_arrival, other.guid));
        sim::raiseWlanNotification(acm(wlan_notification_acm_interface_arrival, other.guid));
        settle();
        QVERIFY(wifi.interfaceRecord(other.luid.Value));
        // Two arrivals give one signal, because the second changes nothing.
        QCOMPARE(c.emitted.load(), 1);

        sim::raiseWlanNotification(acm(wlan_notification_acm_interface_removal, other.guid));
        settle();
        QVERIFY(!wifi.interfaceRecord(other.luid.Value));
        QCOMPARE(c.emitted.load(), 2);
    }

    void notificationWithoutLuid()
    {
        WinNativeWifi wifi;
        Counter c;
        watch(wifi, c);
        // No interface has this GUID, so the lookup of its LUID fails and the arrival is dropped.
        const QUuid ghost("{00000000-0000-0000-0000-0000000000ee}");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to find interface LUID interface"));
        // 8 is the ACM notification source and 13 the interface arrival code.
        QTest::ignoreMessage(QtWarningMsg,
                             "Unable to find interface LUID for Native Wifi notification (source 8 code: 13 )");
        sim::raiseWlanNotification(acm(wlan_notification_acm_interface_arrival, ghost));
        settle();
        QCOMPARE(c.emitted.load(), 0);
    }

    void badConnectionCompleteData_data()
    {
        QTest::addColumn<quint32>("size");
        QTest::addColumn<bool>("withBlock");
        QTest::addColumn<QString>("warning");
        QTest::newRow("truncated") << 100u << true
                                   << "Interface 802.11-2 connected, but notification was truncated - expected 572 bytes, got 100";
        QTest::newRow("missing") << 0u << false << "Interface 802.11-2 connected, but notification data were missing";
    }
    void badConnectionCompleteData()
    {
        QFETCH(quint32, size);
        QFETCH(bool, withBlock);
        QFETCH(QString, warning);
        WinNativeWifi wifi;
        Counter c;
        watch(wifi, c);
        WLAN_NOTIFICATION_DATA data = acm(wlan_notification_acm_connection_complete, m_itf.guid);
        // This is the declared size only. In the truncated row the block behind it is a complete
        // structure, so the 100 bytes claimed against the 572 expected must be enough for a
        // refusal.
        data.dwDataSize = size;
        if (withBlock) {
            auto block = std::make_shared<WLAN_CONNECTION_NOTIFICATION_DATA>();
            // A usable SSID is put in the block, so reading it despite the short size would leave
            // the interface associated and fail the test.
            block->dot11Ssid.uSSIDLength = 3;
            block->dot11Ssid.ucSSID[0] = 'a';
            data.pConnectionData = block;
        }
        QTest::ignoreMessage(QtWarningMsg, warning.toLatin1().constData());
        sim::raiseWlanNotification(data);
        settle();
        QVERIFY(!wifi.interfaceRecord(m_itf.luid.Value)->associated);
        QCOMPARE(c.emitted.load(), 0);
    }

    void constructionFailures_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<quint32>("code");
        // One row for each native call that is made to fail during construction. The later the
        // call, the more has to be undone before the exception leaves.
        QTest::newRow("open") << "WlanOpenHandle" << quint32(ERROR_SERVICE_NOT_ACTIVE);
        QTest::newRow("register") << "WlanRegisterNotification" << quint32(ERROR_ACCESS_DENIED);
        QTest::newRow("enumerate") << "WlanEnumInterfaces" << quint32(ERROR_NOT_ENOUGH_MEMORY);
    }
    void constructionFailures()
    {
        QFETCH(QString, call);
        QFETCH(quint32, code);
        sim::failCall(call, code);
        try {
            WinNativeWifi wifi;
            // Reached only if the constructor didn't throw.
            QFAIL("constructed");
        } catch (const Error& e) {
            QCOMPARE(e.code(), Error::System);
            QCOMPARE(e.systemCode, int(code));
        }
        // A half-made client is not left open.
        QCOMPARE(sim::wlanClientCount(), 0);
    }

    void serviceStoppedRefusesClient()
    {
        sim::setWlanServiceRunning(false);
        // 1062 is ERROR_SERVICE_NOT_ACTIVE.
        QTest::ignoreMessage(QtWarningMsg, "Unable to open Native Wifi client - 1062 The service has not been started.");
        QVERIFY_EXCEPTION_THROWN(WinNativeWifi(), SystemError);
    }

    void destructionWithNotificationsInFlight()
    {
        {
            WinNativeWifi wifi;
            // There is no settle() in the loop, so the destructor can run while some of the 40
            // state changes are still being reported.
            for (int i = 0; i < 20; ++i) {
                sim::wlanConnect(m_itf.guid, "Flap", true);
                sim::wlanDisconnect(m_itf.guid);
            }
        }
        QCOMPARE(sim::wlanClientCount(), 0);
        // Lets leftover notifications run out after the client is gone; none may reach the
        // destroyed object.
        settle();
    }

    void decodeSsid_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ssid");
        QTest::newRow("ascii") << QByteArray("HomeNet") << "HomeNet";
        QTest::newRow("utf-8") << QByteArray("Caf\xc3\xa9") << QString::fromUtf8("Caf\xc3\xa9");
        // 0xE9 opens a three-byte UTF-8 sequence, but 't' can't continue it. The whole SSID is
        // then read as Latin-1, where 0xE9 is the letter é.
        QTest::newRow("latin-1 fallback") << QByteArray("\xe9t\xe9") << QString::fromUtf8("\xc3\xa9t\xc3\xa9");
        QTest::newRow("bom kept") << QByteArray("\xef\xbb\xbfNet") << QString(QChar(0xFEFF)) + "Net";
        // 0xC3 lacks its second byte, so it becomes the Latin-1 character U+00C3, written here as
        // the UTF-8 bytes C3 83.
        QTest::newRow("cut-off utf-8 falls back") << QByteArray("ab\xc3") << QString::fromUtf8("ab\xc3\x83");
        QTest::newRow("32 bytes") << QByteArray(32, 'z') << QString(32, QLatin1Char('z'));
        QTest::newRow("33 bytes") << QByteArray(33, 'z') << QString();
        // The explicit size keeps the bytes after the NUL, where the constructor would otherwise
        // stop at "ab".
        QTest::newRow("nul byte") << QByteArray("ab\0cd", 5) << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decodeSsid()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ssid);
        NetworkConnection c;
        // A failed decode must clear the old text, not leave it in place.
        c.ssid = QStringLiteral("stale");
        // An empty expected text stands for a refused SSID, which also has to be logged.
        if (ssid.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Wi-Fi SSID can't be represented as text"));
        c.decodeSsid(reinterpret_cast<const unsigned char*>(bytes.constData()), std::uint32_t(bytes.size()));
        QCOMPARE(c.ssid, ssid);
    }

    void undecodableSsidIsShownEncoded()
    {
        NetworkConnection c;
        // The NUL and the trailing space are percent-encoded, so both stay visible in the log.
        QTest::ignoreMessage(QtWarningMsg, "Wi-Fi SSID can't be represented as text ( 4 bytes): a%00b%20");
        c.decodeSsid(reinterpret_cast<const unsigned char*>("a\0b "), 4);
    }
};

QTEST_GUILESS_MAIN(TestNetworkWifi)
#include "tst_network_wifi.moc"
