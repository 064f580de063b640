/*
 * Checks the OpenVPN management parser with two tables: parse() classifies one complete line, and
 * split() feeds raw reads to a parser object that joins them into lines. The first needs no state,
 * as it goes through a static call; the second depends on the order of the reads, because an
 * unfinished line is carried over to the next one.
 */
#include "connection/openvpn/ovpnmanagementparser.h"

#include <QtTest>

using Msg = OvpnManagementMessage;
// Lets the enum travel through QVariant, which addColumn() and QFETCH rely on. It has to stand at
// global scope, ahead of its use in the table.
Q_DECLARE_METATYPE(OvpnManagementMessage::Kind)

class TestMgmtParser : public QObject
{
    Q_OBJECT
private slots:
    // Each row fills all six columns. Values a message does not carry are expected as -1, an empty
    // text and zero.
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Msg::Kind>("kind");
        QTest::addColumn<int>("stateIndex");
        QTest::addColumn<QString>("description");
        QTest::addColumn<quint64>("in");
        QTest::addColumn<quint64>("out");

        QTest::newRow("connected") << ">STATE:1600000000,CONNECTED,SUCCESS,10.8.0.6,1.2.3.4,443,,," << Msg::State << 8 << "SUCCESS" << quint64(0) << quint64(0);
        QTest::newRow("connecting") << ">STATE:1,CONNECTING,,,,,,," << Msg::State << 0 << "" << quint64(0) << quint64(0);
        // The description is optional: time and state word are enough, while the time alone gives
        // BadState.
        QTest::newRow("two fields") << ">STATE:1,WAIT" << Msg::State << 3 << "" << quint64(0) << quint64(0);
        QTest::newRow("exiting tls") << ">STATE:1,EXITING,tls-error,,,,,," << Msg::State << 10 << "tls-error" << quint64(0) << quint64(0);
        QTest::newRow("one field") << ">STATE:1600000000" << Msg::BadState << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("unknown word") << ">STATE:1,AUTH_PENDING,,,,,,," << Msg::BadState << -1 << "" << quint64(0) << quint64(0);
        // State words are matched with their case, so this is as unknown as a word outside the
        // list.
        QTest::newRow("lower-case word") << ">STATE:1,connected" << Msg::BadState << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("hold") << ">HOLD:Waiting for hold release:0" << Msg::Hold << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("password") << ">PASSWORD:Need 'Auth' username/password" << Msg::Password << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("bytecount") << ">BYTECOUNT:1000,2000" << Msg::ByteCount << -1 << "" << quint64(1000) << quint64(2000);
        // 4294967296 is 2 to the power of 32 and would become 0 in a 32-bit counter.
        QTest::newRow("bytecount past 4 GiB") << ">BYTECOUNT:4294967296,10000000000" << Msg::ByteCount << -1 << "" << quint64(4294967296ull) << quint64(10000000000ull);
        QTest::newRow("bytecount one number") << ">BYTECOUNT:1000" << Msg::Other << -1 << "" << quint64(0) << quint64(0);
        // A malformed number spoils the whole message: both counters stay 0, even though the 4 is
        // valid.
        QTest::newRow("bytecount garbage") << ">BYTECOUNT:12a,4" << Msg::Other << -1 << "" << quint64(0) << quint64(0);
        // Must be refused and not wrapped into a huge unsigned value.
        QTest::newRow("bytecount negative") << ">BYTECOUNT:-1,4" << Msg::Other << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("bytecount server form") << ">BYTECOUNT_CLI:1,2,3" << Msg::Other << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("info") << ">INFO:OpenVPN Management Interface Version 5" << Msg::Other << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("log") << ">LOG:1,I,hello" << Msg::Other << -1 << "" << quint64(0) << quint64(0);
        // Without the colon this counts as Other, not as a damaged state message.
        QTest::newRow("no colon") << ">STATE" << Msg::Other << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("success reply") << "SUCCESS: real-time state notification set to ON" << Msg::Ignored << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("error reply") << "ERROR: unknown command" << Msg::Ignored << -1 << "" << quint64(0) << quint64(0);
        // The ">" must be the first character; a state message further along the line is not
        // searched for.
        QTest::newRow("binary garbage") << QString::fromLatin1("\xff\x01>STATE:1,CONNECTED") << Msg::Ignored << -1 << "" << quint64(0) << quint64(0);
        QTest::newRow("empty") << "" << Msg::Ignored << -1 << "" << quint64(0) << quint64(0);
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(Msg::Kind, kind);
        QFETCH(int, stateIndex);
        QFETCH(QString, description);
        QFETCH(quint64, in);
        QFETCH(quint64, out);
        const Msg m = OvpnManagementParser::parse(line);
        QCOMPARE(m.kind, kind);
        QCOMPARE(m.stateIndex, stateIndex);
        QCOMPARE(m.stateDescription(), description);
        QCOMPARE(m.bytesIn, in);
        QCOMPARE(m.bytesOut, out);
    }

    void split_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("rest");

        QTest::newRow("one line split in two reads") << QList<QByteArray>{">BYTE", "COUNT:5,6\r\n"} << QStringList{">BYTECOUNT:5,6"} << "";
        QTest::newRow("joined lines in one read") << QList<QByteArray>{">HOLD:x\r\n>STATE:1,WAIT\r\n>INFO:y\r\n"}
                                                  << QStringList{">HOLD:x", ">STATE:1,WAIT", ">INFO:y"} << "";
        // The carriage return has to be held back until the line feed arrives, or it would end up
        // in the text.
        QTest::newRow("cr lf split between reads") << QList<QByteArray>{">HOLD:x\r", "\n"} << QStringList{">HOLD:x"} << "";
        QTest::newRow("bare lf") << QList<QByteArray>{"a\nb\n"} << QStringList{"a", "b"} << "";
        // Only the one directly before the line feed belongs to the line ending; the other is
        // content.
        QTest::newRow("only one cr removed") << QList<QByteArray>{"a\r\r\n"} << QStringList{"a\r"} << "";
        // Without a line feed nothing is delivered, and both pieces stay joined in the rest.
        QTest::newRow("unfinished last line") << QList<QByteArray>{">STATE:1,CONN", "ECTED,SUCCESS"} << QStringList{} << ">STATE:1,CONNECTED,SUCCESS";
        QTest::newRow("empty lines kept") << QList<QByteArray>{"\r\n\r\nx\r\n"} << QStringList{"", "", "x"} << "";
        // Byte 0xE9 becomes the character with the same number; decoding as UTF-8 would not give
        // that.
        QTest::newRow("latin-1") << QList<QByteArray>{"\xe9\n"} << QStringList{QString(QChar(0xe9))} << "";
    }
    void split()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, lines);
        QFETCH(QString, rest);
        // One parser takes all reads of a row, since the carried-over text lives in the object.
        OvpnManagementParser p;
        QStringList got;
        for (const QByteArray& r : reads)
            got += p.feed(r);
        QCOMPARE(got, lines);
        QCOMPARE(p.takeRest(), rest);
        // Taking the rest must also empty it, so this check has to follow takeRest().
        QVERIFY(!p.hasRest());
    }
};

QTEST_GUILESS_MAIN(TestMgmtParser)
#include "tst_connection_mgmtparser.moc"
