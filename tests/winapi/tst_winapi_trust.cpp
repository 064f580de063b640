/*
 * Checks the simulated signature and DNS calls against state planted through sim. Before each
 * test, init makes a new work directory and resets the machine, so a test has to plant its own
 * signed files or DNS servers. The calls are then compared with what was planted, failure codes
 * included.
 */
#include "testenv.h"
#include "winapi/dns.h"
#include "winapi/sim/control.h"
#include "winapi/trust.h"

#include <QtTest>

#include <memory>

using namespace winapi;

// Signatures and the DNS client configuration.
class TestTrust : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir = std::make_unique<zvtest::TestWorkDir>();
        sim::resetMachine();
    }

    void signatures()
    {
        const SignerCertificate a = sim::certificate(QStringLiteral("Maker"), 1);
        const SignerCertificate twin = sim::certificate(QStringLiteral("Maker"), 2);
        QVERIFY(a.thumbprint != twin.thumbprint); // one display name, two identities
        sim::signFile(QStringLiteral("C:\\a.exe"), {a});
        // Passing false leaves the file signed but with a digest that does not verify, which must
        // be told apart from a file with no signature.
        sim::signFile(QStringLiteral("C:\\broken.exe"), {a}, false);

        // The file was signed as C:\a.exe, so this also shows that the lookup ignores letter case.
        QCOMPARE(WinVerifyTrust(WINTRUST_ACTION_GENERIC_VERIFY_V2, QStringLiteral("c:\\A.EXE")), S_OK);
        QCOMPARE(WinVerifyTrust(WINTRUST_ACTION_GENERIC_VERIFY_V2, QStringLiteral("C:\\broken.exe")), TRUST_E_BAD_DIGEST);
        QCOMPARE(WinVerifyTrust(WINTRUST_ACTION_GENERIC_VERIFY_V2, QStringLiteral("C:\\none.exe")), TRUST_E_NOSIGNATURE);
        QList<SignerCertificate> signers;
        QVERIFY(CryptQueryEmbeddedSigners(QStringLiteral("C:\\a.exe"), &signers));
        QCOMPARE(signers.size(), 1);
        QCOMPARE(signers.at(0).thumbprint, a.thumbprint);
        QVERIFY(!CryptQueryEmbeddedSigners(QStringLiteral("C:\\none.exe"), &signers));
    }

    void dnsServers()
    {
        // The buffer is read below as an IP4_ARRAY of 32-bit fields, hence the alignment.
        alignas(4) char buffer[64];
        quint32 len = sizeof(buffer);
        QCOMPARE(DnsQueryConfig(DnsConfigDnsServerList, 0, {}, nullptr, buffer, &len), DNS_ERROR_NO_DNS_SERVERS);
        sim::setDnsServers({QStringLiteral("192.168.1.1"), QStringLiteral("8.8.8.8")});
        len = 8;
        QCOMPARE(DnsQueryConfig(DnsConfigDnsServerList, 0, {}, nullptr, buffer, &len), ERROR_MORE_DATA);
        // len goes in as the capacity and comes back as the size needed: 4 bytes of count plus 2
        // addresses of 4 bytes make 12. It must be set again before the next call.
        QCOMPARE(len, 12u);
        len = sizeof(buffer);
        QCOMPARE(DnsQueryConfig(DnsConfigDnsServerList, 0, {}, nullptr, buffer, &len), ERROR_SUCCESS);
        const auto* a = reinterpret_cast<const IP4_ARRAY*>(buffer);
        QCOMPARE(a->AddrCount, 2u);
        const auto* first = reinterpret_cast<const quint8*>(&a->AddrArray[0]);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(first), 4), QByteArray("\xC0\xA8\x01\x01", 4));
    }

private:
    std::unique_ptr<zvtest::TestWorkDir> m_dir;
};

QTEST_GUILESS_MAIN(TestTrust)
#include "tst_winapi_trust.moc"
