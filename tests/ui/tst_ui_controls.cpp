// Basic controls and dialogs on their own, without controllers.
#include "application/qmltypes.h"
#include "testenv.h"
#include "uitest.h"

#include <QColor>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace zvtest;

// Compiles small QML snippets into real windows and drives the controls in them with simulated
// clicks and typing, reading results back through properties and string-based signal spies. A test
// passes a QML body to make(), owns the window it gets, and finds objects in it by objectName.
// init() and cleanup() wrap a test or data row in a fresh warning guard and QML engine, so an
// otherwise passing test still fails if a QML warning was collected. The constant below exists for
// its side effect: the scaling attribute has to be set before the application object is built, and
// static initialisation runs ahead of main().
static const bool s_noHighDpi = (QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling), true);

class TstUiControls : public QObject
{
    Q_OBJECT

    QmlWarningGuard* m_guard = nullptr;
    // Lives for one test function or data row. Windows from make() belong to the tests' scoped
    // pointers, so they are gone before cleanup() deletes the engine they were created in.
    QQmlEngine* m_engine = nullptr;

    // A window holding the given QML body, with the program's folders importable.
    QQuickWindow* make(const QByteArray& body)
    {
        // The component is a local and dies on return, while the object it created lives on and
        // belongs to the caller.
        QQmlComponent c(m_engine);
        // The URL gives the inline source a place among the resources, so the relative imports
        // resolve from there: "parts" becomes qrc:/qml/parts.
        c.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport QtQuick.Controls 2.15\n"
                  "import \"parts\"\nimport \"components/prefooters\"\nimport \"pages/settings/popups\"\n"
                  "Window { width: 291; height: 476; visible: true\n" + body + "\n}\n",
                  QUrl("qrc:/qml/controls-test.qml"));
        // create() gives null when the source does not compile, for example after a typo in the
        // body, and the cast passes that null on. The component's error text is then the useful
        // trace, since the caller just sees a failed QVERIFY(w).
        auto w = qobject_cast<QQuickWindow*>(c.create());
        if (!w) {
            qWarning() << c.errorString();
            return nullptr;
        }
        // Key events and focus need an active window, so one that is merely exposed is not enough.
        // If either wait times out the window is deleted here, because the caller receives null
        // and could not free it.
        w->requestActivate();
        if (!QTest::qWaitForWindowExposed(w) || !QTest::qWaitForWindowActive(w)) {
            delete w;
            return nullptr;
        }
        return w;
    }

private slots:
    // Runs once, ahead of the first init(), so the types are registered before any snippet that
    // may use them is compiled.
    void initTestCase() { registerQmlPageTypes(); }
    void init()
    {
        // The guard comes before the engine and outlives it, which covers the engine's whole life.
        m_guard = new QmlWarningGuard;
        m_engine = new QQmlEngine;
    }
    void cleanup()
    {
        // Deleting the engine first lets warnings raised during teardown still reach the list read
        // below.
        delete m_engine;
        m_engine = nullptr;
        // The list is copied out and the guard deleted before the check, because QVERIFY2 returns
        // from the function on failure and would otherwise leave the guard in place for the next
        // test.
        const QStringList w = m_guard->warnings();
        delete m_guard;
        m_guard = nullptr;
        QVERIFY2(w.isEmpty(), qPrintable(w.join('\n')));
    }

    // A field validator gates the button; a lazy validator only gates Return.
    void dialogInputValidators()
    {
        QScopedPointer<QQuickWindow> w(make(
            "DialogInput { id: strict; objectName: 'strict'; comment: 'digits'\n"
            "  textEdit.validator: RegularExpressionValidator { regularExpression: /[0-9]+/ } }\n"
            "DialogInput { id: lazy; objectName: 'lazy'; comment: 'letters'\n"
            "  textEdit.lazyValidator: /^[a-z]+$/ }\n"));
        QVERIFY(w);
        QObject* strict = findObject(w.data(), "strict");
        QSignalSpy strictAccepted(strict, SIGNAL(accepted(QString)));
        QMetaObject::invokeMethod(strict, "open");
        QTRY_VERIFY(findItem(w.data(), "dialogAccept"));
        QTRY_VERIFY_WITH_TIMEOUT(strict->property("opened").toBool(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(strict->property("commentRed").toBool(), 20000);
        QVERIFY(clickItem(findItem(w.data(), "dialogAccept")));
        QCOMPARE(strictAccepted.count(), 0);
        typeInto(findItem(w.data(), "dialogField"), "42");
        QVERIFY(!strict->property("commentRed").toBool());
        QVERIFY(clickItem(findItem(w.data(), "dialogAccept")));
        QCOMPARE(strictAccepted.count(), 1);
        QCOMPARE(strictAccepted.first().first().toString(), QString("42"));
        QMetaObject::invokeMethod(strict, "close");
        QTRY_VERIFY(!findItem(w.data(), "dialogAccept"));

        QObject* lazy = findObject(w.data(), "lazy");
        QSignalSpy lazyAccepted(lazy, SIGNAL(accepted(QString)));
        QMetaObject::invokeMethod(lazy, "open");
        QTRY_VERIFY(findItem(w.data(), "dialogAccept"));
        QTRY_VERIFY_WITH_TIMEOUT(lazy->property("opened").toBool(), 20000);
        QObject* field = findObject(w.data(), "dialogField", true);
        QSignalSpy fieldError(field, SIGNAL(errorHappen()));
        typeInto(qobject_cast<QQuickItem*>(field), "ABC");
        pressKey(qobject_cast<QQuickItem*>(field), Qt::Key_Return);
        QCOMPARE(lazyAccepted.count(), 0);
        QCOMPARE(fieldError.count(), 1);
        QVERIFY(clickItem(findItem(w.data(), "dialogAccept")));
        QCOMPARE(lazyAccepted.count(), 1);
        QCOMPARE(lazyAccepted.first().first().toString(), QString("ABC"));
    }

    void progressDialogFailureThenReopen()
    {
        QScopedPointer<QQuickWindow> w(make("ProgressAlertDialog { objectName: 'progress' }"));
        QVERIFY(w);
        QObject* dialog = findObject(w.data(), "progress");
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(findItem(w.data(), "progressCancel"));
        QElapsedTimer shown;
        shown.start();
        QVERIFY(QMetaObject::invokeMethod(dialog, "completed", Q_ARG(QVariant, false)));
        QTRY_VERIFY(findItem(w.data(), "progressFailed"));
        QVERIFY(!findItem(w.data(), "progressCancel"));
        // Closes itself two seconds later, and shows the busy state when opened again.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), 20000);
        QVERIFY(shown.elapsed() >= 1900);
        QCOMPARE(dialog->property("status").toInt(), 0);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(findItem(w.data(), "progressCancel"));
        QVERIFY(!findItem(w.data(), "progressFailed"));
    }

    void infoTextAndSort()
    {
        QScopedPointer<QQuickWindow> w(make(
            "Column { anchors.fill: parent\n"
            "  InfoText { objectName: 'info'; currLayout: 2 }\n"
            "  Sort { objectName: 'sort' } }"));
        QVERIFY(w);
        QObject* info = findObject(w.data(), "info");
        const QString normal = "Using a VPN has virtually no effect on speed of your network";
        QCOMPARE(info->property("text").toString(), normal);
        // processError() replaces the text and turns it red. Writing red = false from outside
        // undoes both, so text and colour have to stay tied to that one property.
        QMetaObject::invokeMethod(info, "processError", Q_ARG(QVariant, "Wrong code"));
        QCOMPARE(info->property("text").toString(), QString("Wrong code"));
        QCOMPARE(info->property("color").value<QColor>(), QColor("#F14F4F"));
        info->setProperty("red", false);
        QCOMPARE(info->property("text").toString(), normal);
        QCOMPARE(info->property("color").value<QColor>(), QColor("#263B47"));

        QObject* sort = findObject(w.data(), "sort");
        // Two clicks go full circle, "by name" to "ping" and back, and both must also emit
        // pressed(), hence the final count of 2.
        QSignalSpy pressed(sort, SIGNAL(pressed()));
        QCOMPARE(textOf(w.data(), "sortOrder"), QString("by name"));
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(sort)));
        QCOMPARE(textOf(w.data(), "sortOrder"), QString("ping"));
        QVERIFY(clickItem(qobject_cast<QQuickItem*>(sort)));
        QCOMPARE(textOf(w.data(), "sortOrder"), QString("by name"));
        QCOMPARE(pressed.count(), 2);
    }

    // Every control and dialog that needs no controller builds without a warning.
    void everyControlLoads_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The type name serves as row name and as source: "Line" yields the body "Line {
        // objectName: 'probe' }". A type with required settings or a needed target cannot go in
        // this list and gets its own row below.
        for (const char* type : {"ZTText", "ZTButton", "ZTVTextInput", "SettingsElement", "SettingsElementDouble",
                                 "CheckWithComment", "CheckBox", "WavedMouseArea", "LoadingIndicator", "Line",
                                 "ContextMenu", "InfoText", "ButtonToNext", "Input", "Sort", "TextWithInput",
                                 "TextWith2Inputs", "DialogYesNo", "DialogInput", "DialogSelect",
                                 "ProgressAlertDialog", "SettingPopup"})
            QTest::newRow(type) << QByteArray(type) + " { objectName: 'probe' }";
        // An animation needs something to act on, so here the probe name is on the Text that it
        // targets.
        QTest::newRow("FadeAnimation") << QByteArray("Text { id: t; objectName: 'probe' }\nFadeAnimation { target: t; value: 'x' }");
        QTest::newRow("switch row") << QByteArray("SettingsElement { objectName: 'probe'; arrow: false; tittle: 'A'; comment: 'B' }");
        // Opening the dialog during creation brings warnings from its opening under the guard too,
        // which the plain DialogSelect row does not do.
        QTest::newRow("select dialog open") << QByteArray("DialogSelect { objectName: 'probe'; Component.onCompleted: open() }");
    }
    void everyControlLoads()
    {
        QFETCH(QByteArray, body);
        QScopedPointer<QQuickWindow> w(make(body));
        QVERIFY(w);
        QVERIFY(findObject(w.data(), "probe"));
        // Lets the event loop run briefly, so that warnings from delayed work arrive before
        // cleanup() reads the guard.
        QTest::qWait(50);
    }

    // A settings row reports through pressed() whichever kind it is: the click flips its switch,
    // hidden or not. The double row flips only on the switch and opens on the rest.
    void settingsRows()
    {
        QScopedPointer<QQuickWindow> w(make(
            "Column { width: 291\n"
            "  SettingsElement { objectName: 'arrowRow'; tittle: 'Arrow' }\n"
            "  SettingsElement { objectName: 'switchRow'; tittle: 'Switch'; arrow: false }\n"
            "  SettingsElementDouble { objectName: 'doubleRow'; tittle: 'Double' } }"));
        QVERIFY(w);
        // Spies are made anew for each row, so the counts of 1 belong to a single click. checked
        // turns true on the arrow row as well, although it shows no switch.
        for (const char* name : {"arrowRow", "switchRow"}) {
            auto row = qobject_cast<QQuickItem*>(findObject(w.data(), name));
            QSignalSpy raw(row, SIGNAL(_pressed()));
            QSignalSpy pressed(row, SIGNAL(pressed()));
            QVERIFY(clickItem(row));
            QCOMPARE(raw.count(), 1);
            QCOMPARE(pressed.count(), 1);
            QCOMPARE(row->property("checked").toBool(), true);
        }
        auto row = qobject_cast<QQuickItem*>(findObject(w.data(), "doubleRow"));
        QSignalSpy pressed(row, SIGNAL(pressed()));
        // This row reacts by position, so the click point matters: 20 pixels from the left edge at
        // half height. mapToScene turns it into the window coordinates that mouseClick expects.
        QTest::mouseClick(w.data(), Qt::LeftButton, Qt::NoModifier,
                          row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(row->property("checked").toBool(), false);
        // Now 30 pixels from the right edge, on the switch: checked flips while the pressed()
        // count stays at 1 from the click before.
        QTest::mouseClick(w.data(), Qt::LeftButton, Qt::NoModifier,
                          row->mapToScene(QPointF(row->width() - 30, row->height() / 2)).toPoint());
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(row->property("checked").toBool(), true);
    }
};

// Supplies main(), which builds the application object and runs the slots. The class is declared
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TstUiControls)
#include "tst_ui_controls.moc"
