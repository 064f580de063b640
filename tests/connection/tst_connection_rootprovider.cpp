/*
 * Checks that a RootProvider gives back the password it was given and signals a change on a first
 * or different value but not on a repeated one. SettingsCipher is set up once, before any holder
 * is used.
 */
#include "connection/rootprovider.h"
#include "core/settingscipher.h"

#include <QSignalSpy>
#include <QtTest>

class TestRootProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(SettingsCipher::initCrypto(QByteArray("root provider machine"))); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << "s3cret pass";
        QTest::newRow("non-ascii") << QString::fromUtf8("пароль ü 密码");
        QTest::newRow("empty") << "";
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        RootProvider p;
        QSignalSpy changed(&p, &RootProvider::rootPwdChanged);
        p.setRootPwd(text);
        // The first call signals even in the empty row, although a new holder already reads as
        // empty; only the repeat stays silent.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(p.rootPwd(), text);
        p.setRootPwd(text);
        QCOMPARE(changed.count(), 1);
    }

    void emptyHolderReadsEmpty()
    {
        RootProvider p;
        QCOMPARE(p.rootPwd(), QString());
    }

    void changesEmit()
    {
        RootProvider p;
        QSignalSpy changed(&p, &RootProvider::rootPwdChanged);
        p.setRootPwd("a");
        p.setRootPwd("b");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(p.rootPwd(), QString("b"));
    }
};

QTEST_GUILESS_MAIN(TestRootProvider)
#include "tst_connection_rootprovider.moc"
