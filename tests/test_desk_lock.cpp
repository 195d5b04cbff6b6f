// The locked desk: after the idle minutes "已锁定" covers every window until the
// operator's password (checked as at the login) or 注销.
#include "app/DeskLock.h"
#include "app/MainFrame.h"
#include "app/ScreenCommands.h"
#include "base/CommandIds.h"
#include "base/PasswordHash.h"
#include "data/DbFault.h"
#include "domain/records/LoginCheck.h"
#include "domain/records/Operators.h"
#include "domain/records/Roles.h"
#include "screens/records/EmployeeDlg.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString kPassword = QStringLiteral("Geheim-12345");
const QString kWrong = QStringLiteral("用户名或密码错误！");

// The operator with the role, logged in on the database's connection.
bool Admit(TestDatabase& db, const QString& name, Role role)
{
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    return db.Exec(QStringLiteral("insert into 操作用户 values ('%1', '%2')").arg(name, HashPassword(kPassword))) &&
           db.Exec(QStringLiteral("insert into 操作员角色 values ('%1', '%2')").arg(name, RoleName(role))) &&
           CheckOperatorLogin(db.Connection(), rs, name, kPassword);
}

class TestFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    int m_logins = 0;

protected:
    void RunSplash() override {}
    int RunLogin() override { return ++m_logins, IDOK; }
};

// The main window after the login, its idle clock on a clock of the test's.
struct Desk
{
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    TestFrame frame;

    explicit Desk(TestDatabase& db) : frame(&db.Connection(), nullptr)
    {
        frame.show();
        if (!frame.OnCreate()) qFatal("no login");
        CIdleClock& clock = frame.DeskLock()->Clock();
        clock.SetLimit(15min);
        clock.SetTimeSource([this] { return now; });
        frame.DeskLock()->Start();
    }

    // Moves the test's clock on and lets the desk look; true when it locked. While
    // locked, `locked` drives the lock dialog; a lock it leaves open is ended as
    // unlocked (and `forced` says so), so that a failing test does not hang.
    bool Idle(std::chrono::minutes idle, const std::function<void(CLockDlg&)>& locked = {})
    {
        now += idle;
        bool came = false;
        forced = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* lock = qobject_cast<CLockDlg*>(QApplication::activeModalWidget());
            if (!lock || !lock->isVisible()) return;
            watch.stop();
            came = true;
            if (locked) locked(*lock);
            if (lock->isVisible()) {
                forced = true;
                lock->EndDialog(IDOK);
            }
        });
        watch.start();
        frame.DeskLock()->CheckIdle();
        return came;
    }
    bool forced = false;
};

void TypeInto(CLockDlg& lock, const QString& password)
{
    lock.Control<QLineEdit>(IDC_LOCK_PASSWORD)->setText(password);
    QTest::keyClick(lock.Control<QLineEdit>(IDC_LOCK_PASSWORD), Qt::Key_Return);
}

// A click on 添加 through the screen's window, where a modal window blocks it.
void ClickAdd(const CTemplateDialog& screen)
{
    QWidget* add = screen.Control<QPushButton>(IDC_ADD);
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, add->mapTo(&screen, add->rect().center()));
}

int Covers()
{
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QWidget* cover : window->findChildren<QWidget*>(QStringLiteral("lockCover")))
            shown += cover->isVisible() && cover->geometry() == window->rect();
    return shown;
}

QString Failures(const TestDatabase& db)
{
    return db.ClientQuery("select count(*) from 操作日志 where 操作 = '登录失败'");
}

}  // namespace

class TestDeskLock : public QObject
{
    Q_OBJECT
private slots:
    // Locks after the idle minutes of the operator's input alone; the screens stay
    // under covers with what was typed, take no input, and come back as they were
    // with the right password. A wrong one is the login's refusal, with its row.
    void locksAfterIdleAndUnlocks_data() { AddEngineRows(); }
    void locksAfterIdleAndUnlocks()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role::Hr));
        MessageRecorder messages;
        Desk desk(db);
        desk.frame.OnCommand(ID_EMPLOYEE);
        auto* screen = qobject_cast<CEmployeeDlg*>(OpenScreenOf(ID_EMPLOYEE));
        QVERIFY(screen);
        QLineEdit* name = Edit(*screen, IDC_EMPLOYEE_NAME);
        QTest::keyClicks(name, QStringLiteral("Zhao"));
        messages.Clear();
        ClickAdd(*screen);  // as the window system delivers it: reaches the screen while unlocked
        QCOMPARE(messages.Texts(), QStringList{"ID不能为空！"});
        messages.Clear();

        // Input counts; what the program does by itself does not.
        QVERIFY(!desk.Idle(14min));
        QTest::keyClick(name, Qt::Key_End);
        QVERIFY(!desk.Idle(14min));
        QKeyEvent sent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QCoreApplication::sendEvent(name, &sent);
        name->setText(name->text() + QStringLiteral("甲"));

        QStringList locked;
        QString shownName;
        int covered = 0;
        auto other = db.OpenSecondConnection();
        QVERIFY(other);
        const bool came = desk.Idle(1min, [&](CLockDlg& lock) {
            shownName = TextOf(lock, IDC_LOCK_OPERATOR);
            covered = Covers();
            // A click into the screen behind reaches nothing.
            ClickAdd(*screen);
            // Another desk makes this operator a viewer meanwhile.
            QCOMPARE(ChangeOperatorRole(*other, "op", Role::Viewer), RoleChange::Done);
            TypeInto(lock, QStringLiteral("falsch"));
            locked << messages.Texts() << QString::number(lock.isVisible()) << Failures(db);
            messages.Clear();
            TypeInto(lock, kPassword);
        });
        QVERIFY(came);
        QVERIFY(!desk.forced);
        QCOMPARE(shownName, QStringLiteral("op"));
        QCOMPARE(covered, 2);  // the main window and the screen
        QVERIFY2(locked == (QStringList{kWrong, "1", "1"}), qPrintable(locked.join(u'|')));
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(Covers(), 0);
        QCOMPARE(OpenScreenOf(ID_EMPLOYEE), screen);
        QCOMPARE(name->text(), QStringLiteral("Zhao甲"));
        QCOMPARE(db.Connection().OperatorRole(), RoleName(Role::Viewer));
        QVERIFY(!desk.frame.CommandAction(ID_EMPLOYEE)->isEnabled());
        QCOMPARE(desk.frame.m_logins, 1);

        // The clock starts afresh after the unlock; at 0 minutes nothing locks.
        QVERIFY(!desk.Idle(14min));
        desk.frame.DeskLock()->Clock().SetLimit(0min);
        desk.frame.DeskLock()->Start();
        QVERIFY(!desk.frame.DeskLock()->IsRunning());
        QVERIFY(!desk.Idle(24h));
        screen->close();
    }

    // The throttle of the login holds the lock too: from the fifth failure on the
    // right password must wait as well, told as the login tells it.
    void throttled_data() { AddEngineRows(); }
    void throttled()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role::Hr));
        MessageRecorder messages;
        Desk desk(db);
        messages.Clear();
        QStringList boxes;
        QVERIFY(desk.Idle(15min, [&](CLockDlg& lock) {
            for (int i = 0; i < 5; ++i) TypeInto(lock, QStringLiteral("falsch"));
            TypeInto(lock, kPassword);
            boxes = messages.Texts();
        }));
        QVERIFY(desk.forced);  // still locked with the right password
        QCOMPARE(boxes.size(), 6);
        QCOMPARE(boxes.mid(0, 5), QStringList(5, kWrong));
        QVERIFY2(boxes.last().startsWith(QStringLiteral("用户“op”登录失败次数过多，请等待")), qPrintable(boxes.last()));
        QCOMPARE(Failures(db), QStringLiteral("5"));
    }

    // 注销 on the lock does what the menu's 注销 does: the screens go, the login comes.
    void logoutFromTheLock()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role::Admin));
        MessageRecorder messages;
        Desk desk(db);
        desk.frame.OnCommand(ID_QUERY_UNION);
        QPointer<QWidget> screen = OpenScreenOf(ID_QUERY_UNION);
        QVERIFY(screen);
        QVERIFY(desk.Idle(15min, [](CLockDlg& lock) { Press(lock, IDC_LOCK_LOGOUT); }));
        QVERIFY(!desk.forced);
        QCOMPARE(desk.frame.m_logins, 2);
        QTRY_VERIFY(!screen);
        QVERIFY(desk.frame.DeskLock()->IsRunning());  // for the operator of the new login
    }

    // A dialog open when the desk locks stays open through the unlock; 注销 answers
    // it as Esc would, so that it does not wait behind the login.
    void dialogUnderTheLock()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role::Admin));
        MessageRecorder messages;
        Desk desk(db);
        QDialog question(&desk.frame);
        bool unlocked = false, loggedOut = false;
        QTimer::singleShot(0, [&] {
            unlocked = desk.Idle(15min, [](CLockDlg& lock) { TypeInto(lock, kPassword); }) && !desk.forced &&
                       question.isVisible();
            loggedOut = desk.Idle(15min, [](CLockDlg& lock) { Press(lock, IDC_LOCK_LOGOUT); }) && !desk.forced;
            if (question.isVisible()) question.done(IDOK);  // not to hang when the logout left it open
        });
        QCOMPARE(question.exec(), int(QDialog::Rejected));
        QVERIFY(unlocked);
        QVERIFY(loggedOut);
        QCOMPARE(desk.frame.m_logins, 2);
    }

    // An operator removed on another desk meanwhile is told so and must log in;
    // nothing counts as a failed login.
    void operatorRemovedMeanwhile_data() { AddEngineRows(); }
    void operatorRemovedMeanwhile()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role::Admin));
        MessageRecorder messages;
        Desk desk(db);
        messages.Clear();
        auto other = db.OpenSecondConnection();
        QVERIFY(other && other->ExecuteQuietly("delete from 操作用户 where 用户名 = 'op'", {}));
        QVERIFY(desk.Idle(15min, [](CLockDlg& lock) { TypeInto(lock, kPassword); }));
        QVERIFY(!desk.forced);
        QCOMPARE(messages.Texts(), QStringList{"当前操作员已不存在，请重新登录！"});
        QCOMPARE(desk.frame.m_logins, 2);
        QCOMPARE(Failures(db), QStringLiteral("0"));
    }

    // The server lost under the lock: the attempt shows the fault and stays locked;
    // once the server takes connections again the password opens it on the new one.
    void serverLostUnderTheLock()
    {
        TestDatabase db(DbEngine::PostgreSql);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(Admit(db, "op", Role::Admin));
        MessageRecorder messages;
        Desk desk(db);
        messages.Clear();
        auto other = db.OpenSecondConnection();
        QVERIFY(other);
        QStringList boxes;
        bool stillLocked = false;
        QVERIFY(desk.Idle(15min, [&](CLockDlg& lock) {
            CDbRecordset rs;
            rs.SetConnection(&db.Connection());
            QVERIFY(rs.Open("select pg_backend_pid()") && !rs.IsEOF());
            const QString backend = rs.GetFieldText(0);
            rs.Close();
            QVERIFY(db.ServerExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(db.Catalog())));
            QVERIFY(other->ExecuteQuietly(QStringLiteral("select pg_terminate_backend(%1)").arg(backend), {}));
            const auto gone = [&] {
                CDbRecordset count;
                count.SetConnection(other.get());
                const QString sql = QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(backend);
                return count.Open(sql) && !count.IsEOF() && count.GetFieldText(0) == QStringLiteral("0");
            };
            QTRY_VERIFY_WITH_TIMEOUT(gone(), 10000);
            TypeInto(lock, kPassword);
            boxes = messages.Texts();
            stillLocked = lock.isVisible();
            messages.Clear();
            QVERIFY(db.ServerExec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(db.Catalog())));
            TypeInto(lock, kPassword);
        }));
        QVERIFY(!desk.forced);
        QVERIFY(stillLocked);
        QCOMPARE(boxes, QStringList{FaultMessage(DbFault::Lost)});
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(Failures(db), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestDeskLock)
#include "test_desk_lock.moc"
