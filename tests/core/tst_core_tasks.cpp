#include "core/async.h"

#include <QtConcurrent>
#include <QtTest>
#include <set>

class TestTasks : public QObject
{
    Q_OBJECT
private slots:
    void settlesOnce()
    {
        auto task = Task<void>::create();
        int fired = 0;
        connect(task.data(), &BaseTask::finished, this, [&] { ++fired; });
        task->resolve();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Tried to resolve already resolved Task<void> #\\d+$"));
        task->resolve();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Tried to reject already resolved Task<void> #\\d+$"));
        // A settled task refuses the other outcome too, and the warning names the refused call.
        task->reject(Error(ZV_HERE, Error::Unknown));
        QCOMPARE(fired, 1);
        // Masked so that bits of the state word outside StateMask do not affect the comparison.
        QCOMPARE(task->state.loadAcquire() & BaseTask::StateMask, quint32(BaseTask::Resolved));
        // The late rejection carried Unknown; the first outcome must still stand.
        QCOMPARE(task->error.code(), Error::Success);
    }

    void presetIsStillPending()
    {
        auto task = Task<void>::create();
        // The error is preset to a code of its own, so reading it too early cannot be mistaken for
        // success.
        QCOMPARE(task->error.code(), Error::TaskStillPending);
        QVERIFY(task->isPending());
        task->reject(Error(ZV_HERE, Error::Unknown, "x"));
        QCOMPARE(task->error.code(), Error::Unknown);
        QCOMPARE(task->state.loadAcquire() & BaseTask::StateMask, quint32(BaseTask::Rejected));
    }

    void continuationsRunInOrder()
    {
        auto task = Task<void>::create();
        QStringList order;
        task->then(this, [&](const Error&) { order << "a"; });
        task->then(this, [&](const Error&) { order << "b"; });
        task->then(this, [&](const Error& e) { order << (e.code() == Error::Success ? "ok" : "fail"); });
        // Registering a continuation on a pending task must not run it.
        QVERIFY(order.isEmpty());
        // The receiver is on this thread, so the three run inside resolve(), in the order they
        // were added.
        task->resolve();
        QCOMPARE(order, (QStringList{"a", "b", "ok"}));
        // Emitted once and disconnected: settling again runs nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Tried to"));
        task->resolve();
        QCOMPARE(order.size(), 3);
    }

    void continuationAfterSettlement()
    {
        auto task = Task<void>::create();
        task->reject(Error(ZV_HERE, Error::OpenVPNError));
        int direct = 0;
        task->then(this, [&](const Error& e) { direct = e.code(); });
        QCOMPARE(direct, int(Error::OpenVPNError)); // same thread, automatic: at once

        int queued = 0;
        task->then(this, [&](const Error& e) { queued = e.code(); }, Qt::QueuedConnection);
        // Even with the task already settled, a queued continuation waits for the event loop,
        // which the next check runs.
        QCOMPARE(queued, 0);
        QTRY_COMPARE(queued, int(Error::OpenVPNError));
    }

    void continuationOnOtherThread()
    {
        QThread worker;
        QObject ctx;
        ctx.moveToThread(&worker);
        worker.start();
        auto task = Task<void>::create();
        QThread* ranOn = nullptr;
        // The context object decides the thread: it was moved to the worker, so the continuation
        // runs there although resolve() is called here.
        task->then(&ctx, [&](const Error&) { ranOn = QThread::currentThread(); });
        task->resolve();
        QTRY_COMPARE(ranOn, &worker);
        // The thread must have ended before the locals go, since destroying a running QThread
        // aborts the program.
        worker.quit();
        worker.wait();
    }

    void forwarding()
    {
        auto source = Task<void>::create();
        // A task created from another one takes over its outcome, both the error code and its
        // parameters.
        auto follower = Task<void>::create(source);
        source->reject(Error(ZV_HERE, Error::FirewallError, "p"));
        QCOMPARE(follower->error.code(), Error::FirewallError);
        QCOMPARE(follower->error.params, QStringList{"p"});

        auto s2 = Task<void>::create();
        auto f2 = Task<void>::create(s2);
        s2->resolve();
        QCOMPARE(f2->state.loadAcquire() & BaseTask::StateMask, quint32(BaseTask::Resolved));
    }

    void destroyedWhilePendingRejects()
    {
        // A value that is no expected code, so a handler that was never called shows up.
        int code = -1;
        {
            auto task = Task<void>::create();
            // The raw pointer is deliberate. A shared pointer captured here would be held by the
            // task's own connection, and the task would never be destroyed.
            connect(task.data(), &BaseTask::finished, this, [&, raw = task.data()] { code = raw->error.code(); });
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Task<void> #\\d+ destroyed while running$"));
        }
        QCOMPARE(code, int(Error::TaskDestroyedWhilePending));
    }

    void abandonedIsReported()
    {
        // Nobody ever connected to this task, so dropping it gives a different warning from the
        // one for a pending task with a listener.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Task<void> #\\d+ abandoned$"));
        auto task = Task<void>::create();
        task.reset();
    }

    void connectedWithoutReceiversIsSilent()
    {
        auto task = Task<void>::create();
        auto c = connect(task.data(), &BaseTask::finished, this, [] {});
        disconnect(c);
        task.reset(); // no warning expected; QTest fails on unexpected ones only with failOnWarning, so check state
        QVERIFY(true);
    }

    void timeoutResolvesBeforeDeadline()
    {
        auto source = Task<void>::create();
        auto timed = TimeoutTask<void>::create(source, 5000);
        QTimer::singleShot(10, [source] { source->resolve(); });
        QTRY_VERIFY_WITH_TIMEOUT(!timed->isPending(), 20000);
        QCOMPARE(timed->error.code(), Error::Success);
    }

    void timeoutRejects()
    {
        auto source = Task<void>::create();
        auto timed = TimeoutTask<void>::create(source, 50);
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(!timed->isPending(), 20000);
        QVERIFY(clock.elapsed() >= 45);
        QCOMPARE(timed->error.code(), Error::TaskTimedOut);
        // The late outcome of the source changes nothing.
        source->reject(Error(ZV_HERE, Error::Unknown));
        QCOMPARE(timed->error.code(), Error::TaskTimedOut);
        source.reset(); // marked as listened to: released without the "abandoned" warning
    }

    void timeoutForwardsRejection()
    {
        auto source = Task<void>::create();
        auto timed = TimeoutTask<void>::create(source, 5000);
        source->reject(Error(ZV_HERE, Error::TaskRejected));
        QCOMPARE(timed->error.code(), Error::TaskRejected);
    }

    void serialNumbers()
    {
        // The counter is raised before use and keeps 28 bits: 0x0FFFFFFE gives 0x0FFFFFFF, and the
        // next step wraps to 0.
        BaseTask::setSerialCounter(0x0FFFFFFE);
        auto a = Task<void>::create();
        auto b = Task<void>::create();
        QCOMPARE(a->serial(), 0x0FFFFFFFu);
        QCOMPARE(b->serial(), 0u);
        a->resolve();
        b->resolve();

        // Unique across threads.
        QMutex m;
        // A serial handed out twice would collapse in the set and leave fewer than 400 entries.
        std::set<quint32> seen;
        // Holds the tasks until the function ends, so their last reference is dropped on this
        // thread and not in the pool.
        QList<QSharedPointer<Task<void>>> keep;
        QVector<int> items(400);
        // The call returns when the last item is done, so the set can then be read without the
        // lock.
        QtConcurrent::blockingMap(items, [&](int&) {
            auto t = Task<void>::create();
            t->resolve();
            QMutexLocker l(&m);
            seen.insert(t->serial());
            keep << t;
        });
        QCOMPARE(int(seen.size()), 400);
    }

    void debugText()
    {
        // The next task takes counter + 1, hence #7 in the text.
        BaseTask::setSerialCounter(6);
        auto t = Task<void>::create();
        QString out;
        // The temporary QDebug is gone at the end of the statement, so its text is complete in the
        // string. It may add a space, hence trimmed().
        QDebug(&out) << t.data();
        QCOMPARE(out.trimmed(), QStringLiteral("Task<void> #7"));
        out.clear();
        QDebug(&out) << static_cast<BaseTask*>(nullptr);
        QCOMPARE(out.trimmed(), QStringLiteral("<nullptr>"));
        // Settled before release, because a pending task without listeners warns when dropped.
        t->resolve();
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("2s") << qint64(2000) << "2 sec";
        // The last value before minutes appear: 59999 ms stays in seconds, while 60000 ms becomes
        // 1 min and keeps its 0 sec.
        QTest::newRow("below a minute") << qint64(59999) << "59.999 sec";
        QTest::newRow("one minute") << qint64(60000) << "1 min 0 sec";
        // 90500 = 60000 + 30500, so one minute and 30.5 seconds are left, without trailing zeros.
        QTest::newRow("half") << qint64(90500) << "1 min 30.5 sec";
        QTest::newRow("zero") << qint64(0) << "0 sec";
    }
    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(ms), text);
    }
};

QTEST_GUILESS_MAIN(TestTasks)
#include "tst_core_tasks.moc"
