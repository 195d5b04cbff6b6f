#include "base/AppGlobals.h"
#include "domain/records/LoginCheck.h"
#include "app/LoginDlg.h"
#include "domain/records/LoginThrottle.h"
#include "base/PasswordHash.h"
#include "data/DbFault.h"
#include "data/DbRecordset.h"
#include "tests/support/AdminRun.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sodium.h>

// Makes the enum a type QVariant can hold, which is how Qt Test carries the engine column from a
// _data slot to QFETCH.
Q_DECLARE_METATYPE(DbEngine)

namespace {

// A stored password: "#hash:<pw>" is stored as the hash of <pw>, anything else as is.
QString Stored(const QString& value) { return value.startsWith(u"#hash:") ? HashPassword(value.mid(6)) : value; }

// The insert names no columns, so it relies on the table having the user name first and the
// password second.
bool AddOperator(TestDatabase& db, const QString& name, const QString& password)
{
    return db.Connection().Execute(QStringLiteral("insert into 操作用户 values(?,?)"),
                                   {TextParam(name), TextParam(Stored(password))}, 1);
}

// Looks the name up exactly as given, so a name stored with blanks has to be passed with them. If
// the statement does not open, the result is an empty string.
QString StoredPassword(TestDatabase& db, const QString& name)
{
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    QString value;
    if (rs.Open(QStringLiteral("select 密码 from 操作用户 where 用户名=?"), {TextParam(name)}))
        rs.GetValueString(0, value);
    return value;
}

// A clock that moves only when the test says so.
struct TestClock
{
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    CLoginThrottle::Clock Get()
    {
        return [this] { return now; };
    }
};

// The login dialog shown, with its entries and 确定.
struct LoginDialog
{
    CLoginDlg dlg;
    QLineEdit* name;
    QLineEdit* password;
    QAbstractButton* ok;

    LoginDialog(CDbConnection& c, CLoginThrottle& throttle) : dlg(&c, nullptr, &throttle)
    {
        dlg.show();
        // The window is made active because focus is checked through QApplication::focusWidget,
        // which needs an active window. Whether the wait succeeded is ignored here, so a window
        // that stays inactive shows up later as a failed focus check.
        dlg.activateWindow();
        (void)QTest::qWaitForWindowActive(&dlg);
        name = dlg.Control<QLineEdit>(CLoginDlg::kUserNameEdit);
        password = dlg.Control<QLineEdit>(CLoginDlg::kPasswordEdit);
        // Id 1 is the button 确定, and the dialog also ends with result 1 when a login is accepted.
        // The three pointers come from dlg and may be used only as long as it lives.
        ok = dlg.Control<QAbstractButton>(1);
    }
    // Types and presses 确定: the boxes shown.
    QStringList Try(const QString& user, const QString& pw)
    {
        // The recorder lives for this one attempt, so the returned texts hold nothing from earlier
        // ones. An accepted login returns an empty list.
        MessageRecorder messages;
        name->setText(user);
        password->setText(pw);
        QTest::mouseClick(ok, Qt::LeftButton);
        return messages.Texts();
    }
};

const QString kRefused = QStringLiteral("用户名或密码错误！");

// Builds the whole text the dialog shows while a name has to wait. The seconds are those still
// left, so 10 s into a wait of 30 s the text must say 20.
QString WaitText(const QString& name, int seconds)
{
    return QStringLiteral("用户“%1”登录失败次数过多，请等待%2秒后再试。").arg(name).arg(seconds);
}

}  // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void credentialCheck_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QStringList>("rows");  // name, password, name, password ...
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("accepted");
        struct Case
        {
            const char* tag;
            QStringList rows;
            const char* name;
            const char* password;
            bool accepted;
        };
        const Case cases[] = {
            {"right", {"admin", "#hash:pw", "张三", "#hash:密码"}, "admin", "pw", true},
            {"chinese name", {"admin", "#hash:pw", "张三", "#hash:密码"}, "张三", "密码", true},
            {"wrong password", {"admin", "#hash:pw"}, "admin", "pW", false},
            {"password with a trailing blank", {"admin", "#hash:pw"}, "admin", "pw ", false},
            {"unknown name", {"admin", "#hash:pw"}, "root", "pw", false},
            {"name differing in case", {"admin", "#hash:pw"}, "Admin", "pw", false},
            {"typed name with a trailing blank", {"admin", "#hash:pw"}, "admin ", "pw", false},
            {"typed name with a leading blank", {"admin", "#hash:pw"}, " admin", "pw", false},
            {"stored name with trailing blanks", {"admin   ", "#hash:pw"}, "admin", "pw", true},
            {"empty name", {"admin", "#hash:pw"}, "", "", false},
            {"plain password", {"admin", "secret"}, "admin", "secret", true},
            {"plain password with trailing blanks", {"admin", "secret  "}, "admin", "secret", true},
            {"wrong plain password", {"admin", "secret"}, "admin", "Secret", false},
            {"two identical rows", {"admin", "secret", "admin", "secret"}, "admin", "secret", false},
        };
        for (DbEngine engine : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            for (const Case& c : cases) {
                QTest::newRow(qPrintable(TestDatabase::EngineName(engine) + ": " + c.tag))
                    << engine << c.rows << QString::fromUtf8(c.name) << QString::fromUtf8(c.password) << c.accepted;
            }
        }
    }

    void credentialCheck()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QStringList, rows);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        QFETCH(bool, accepted);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        // An older database may lack the key on the user name.
        QVERIFY(db.Exec(QStringLiteral("drop table 操作用户")));
        // With no key on the name, the case of two identical rows can be inserted at all. The
        // column order is the one AddOperator's insert depends on.
        QVERIFY(db.Exec(QStringLiteral("create table 操作用户(用户名 text, 密码 text)")));
        for (int i = 0; i + 1 < rows.size(); i += 2) QVERIFY(AddOperator(db, rows[i], rows[i + 1]));

        MessageRecorder messages;
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QCOMPARE(CheckOperatorLogin(db.Connection(), rs, typedName, typedPassword), accepted);
        // Holds for refusals as well as for accepted logins: the check only answers, and telling
        // the operator is left to the dialog.
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
    }

    void plainPasswordBecomesAHash_data() { AddEngineRows(); }
    void plainPasswordBecomesAHash()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddOperator(db, "admin", "secret"));
        QVERIFY(AddOperator(db, "guest", "guest"));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());

        // A refused attempt changes nothing.
        QVERIFY(!CheckOperatorLogin(db.Connection(), rs, "admin", "wrong"));
        QCOMPARE(StoredPassword(db, "admin"), QStringLiteral("secret"));

        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", "secret"));
        const QString stored = StoredPassword(db, "admin");
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPassword(stored, "secret"));
        QCOMPARE(StoredPassword(db, "guest"), QStringLiteral("guest"));  // other rows untouched

        // From here on the row holds a hash, so the same password has to pass by verification
        // instead of by comparison. Typing the stored hash itself, as done two lines down, would
        // succeed if the stored text were still compared directly.
        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", "secret"));
        QVERIFY(!CheckOperatorLogin(db.Connection(), rs, "admin", "hash"));
        QVERIFY(!CheckOperatorLogin(db.Connection(), rs, "admin", stored));  // the hash is no password
    }

    void plainPasswordOfAPaddedNameBecomesAHash()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddOperator(db, "admin  ", "secret"));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", "secret"));
        // Read back under the name with its two blanks, because the upgrade is to change the
        // password and leave the stored name as it is. The login that follows then passes against
        // the hash.
        QVERIFY(IsPasswordHash(StoredPassword(db, "admin  ")));
        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", "secret"));
    }

    // The upgrade of a plain password is quiet: when the row cannot be changed the
    // login still succeeds, without a box, and a later login stores the hash.
    void failedUpgradeIsQuietAndRetried_data() { AddEngineRows(); }
    void failedUpgradeIsQuietAndRetried()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddOperator(db, "admin", "secret"));
        if (engine == DbEngine::Sqlite) {
            QVERIFY(
                db.Exec("create trigger frozen before update on 操作用户 begin select raise(abort, 'frozen'); end"));
        } else {
            QVERIFY(db.Exec("create function refuse() returns trigger language plpgsql as "
                            "$$ begin raise exception 'frozen'; end $$"));
            QVERIFY(db.Exec("create trigger frozen before update on 操作用户 for each row execute function refuse()"));
        }
        MessageRecorder messages;
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", "secret"));
        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", "secret"));
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
        QCOMPARE(db.ClientQuery("select 密码 from 操作用户"), QStringLiteral("secret"));

        QVERIFY(db.Exec(engine == DbEngine::Sqlite ? "drop trigger frozen" : "drop trigger frozen on 操作用户"));
        QVERIFY(CheckOperatorLogin(db.Connection(), rs, "admin", "secret"));
        const QString stored = db.ClientQuery("select 密码 from 操作用户");
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPassword(stored, "secret"));
        QVERIFY(messages.Texts().isEmpty());
    }

    // The hash that attempts without one of their own are checked against costs what
    // a stored hash costs, and admits nobody (its result is never used either).
    void dummyHash()
    {
        const QByteArray dummy = DummyPasswordHash().toLatin1();
        QVERIFY(IsPasswordHash(DummyPasswordHash()));
        QCOMPARE(crypto_pwhash_str_needs_rehash(dummy.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
                 0);
        const QByteArray real = HashPassword("x").toLatin1();  // the same parameters as a stored hash
        QCOMPARE(crypto_pwhash_str_needs_rehash(real.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
                 0);
        for (const char* password : {"", "admin", "password", "secret", "$argon2id$"})
            QVERIFY(!VerifyPassword(DummyPasswordHash(), password));
    }

    void refusedWhenTheTableIsMissing()
    {
        TestDatabase db(DbEngine::Sqlite, false);
        QUORVAN_REQUIRE_DATABASE(db);
        // Takes up a box that the failing query may raise. What it says is not compared; the test
        // asks only that the login is refused.
        MessageRecorder messages;
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY(!CheckOperatorLogin(db.Connection(), rs, "admin", "pw"));
    }

    // The dialog: a refused attempt warns once and keeps the dialog open for
    // another try, with the name ready to be typed over.
    void dialogRefusesThenAccepts()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddOperator(db, "admin", "#hash:pw"));

        MessageRecorder messages;
        CLoginDlg dlg(&db.Connection());
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* name = dlg.Control<QLineEdit>(CLoginDlg::kUserNameEdit);
        auto* password = dlg.Control<QLineEdit>(CLoginDlg::kPasswordEdit);
        auto* ok = dlg.Control<QAbstractButton>(1);
        QVERIFY(name && password && ok);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(QApplication::focusWidget(), name);

        for (int attempt = 0; attempt < 3; ++attempt) {
            name->setText("admin");
            password->setText(attempt == 2 ? "pw " : "PW");
            password->setFocus();
            if (attempt == 1)
                QTest::keyClick(password, Qt::Key_Return);
            else
                QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(messages.Texts(), QStringList{QStringLiteral("用户名或密码错误！")});
            const MessageRequest& box = messages.Requests().front();
            QCOMPARE(box.caption, QString::fromUtf8(g_strAppTitle));
            QCOMPARE(box.icon, MessageIcon::Warning);
            QVERIFY(dlg.isVisible());
            QCOMPARE(QApplication::focusWidget(), name);
            QCOMPARE(name->selectedText(), QStringLiteral("admin"));
            QCOMPARE(password->text(), attempt == 2 ? QStringLiteral("pw ") : QStringLiteral("PW"));
            messages.Clear();
        }

        password->setText("pw");
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(messages.Texts().isEmpty());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), 1);
    }

    // From the fifth failure in a row: 30 s, doubling, at most 900 s; per name as typed.
    void throttleWaits()
    {
        using std::chrono::seconds;
        TestClock clock;
        CLoginThrottle throttle(nullptr, clock.Get());
        const int waits[] = {0, 0, 0, 0, 30, 60, 120, 240, 480, 900, 900};
        for (int wait : waits) {
            throttle.Failed(QStringLiteral("admin"));
            QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), wait);
        }
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("Admin")), 0);
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin ")), 0);
        clock.now += std::chrono::milliseconds(100);
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), 900);  // rounded up
        clock.now += seconds(899);
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), 1);
        clock.now += seconds(1);
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), 0);
        throttle.Succeeded(QStringLiteral("admin"));
        for (int n = 0; n < 4; ++n) throttle.Failed(QStringLiteral("admin"));
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), 0);  // counted afresh
    }

    // Seven wrong passwords: five refusals, then the wait at once without asking the
    // database; another name is checked; after the wait the right password works.
    // The counts are the database's: each failure is a 登录失败 row without the password.
    void dialogThrottles_data() { AddEngineRows(); }
    void dialogThrottles()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddOperator(db, "admin", "#hash:pw"));
        QVERIFY(AddOperator(db, "guest", "#hash:gg"));
        TestClock clock;
        CLoginThrottle throttle(&db.Connection(), clock.Get());
        LoginDialog login(db.Connection(), throttle);
        QVERIFY(login.name && login.password && login.ok);

        for (int attempt = 1; attempt <= 5; ++attempt) QCOMPARE(login.Try("admin", "wrong"), QStringList{kRefused});
        clock.now += std::chrono::seconds(10);
        QCOMPARE(login.Try("admin", "wrong"), QStringList{WaitText("admin", 20)});
        QCOMPARE(login.Try("admin", "pw"), QStringList{WaitText("admin", 20)});  // not even the right one
        QVERIFY(login.dlg.isVisible());
        QCOMPARE(QApplication::focusWidget(), login.name);
        QCOMPARE(login.name->selectedText(), QStringLiteral("admin"));
        QCOMPARE(login.Try("guest", "wrong"), QStringList{kRefused});

        QCOMPARE(db.ClientQuery("select 失败次数 from 登录限制 where 用户名 = 'admin'"), QStringLiteral("5"));
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 操作 = '登录失败' and 键 = '用户名=admin'"),
                 QStringLiteral("5"));
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 原值 like '%wrong%' or 新值 like '%wrong%' "
                                "or 键 like '%wrong%'"),
                 QStringLiteral("0"));

        // Another throttle on the database (another desk, a restart) knows the count.
        CLoginThrottle other(&db.Connection(), clock.Get());
        QCOMPARE(other.SecondsToWait(QStringLiteral("admin")), 20);
        clock.now += std::chrono::seconds(20);
        QCOMPARE(login.Try("admin", "pw"), QStringList());
        QCOMPARE(login.dlg.result(), 1);
        QCOMPARE(db.ClientQuery("select count(*) from 登录限制 where 用户名 = 'admin'"), QStringLiteral("0"));
        QCOMPARE(db.ClientQuery("select 失败次数 from 登录限制 where 用户名 = 'guest'"), QStringLiteral("1"));
    }

    // Two runs of the program, one after the other: the second still makes the name wait.
    void throttleOutlivesTheProgram_data() { AddEngineRows(); }
    void throttleOutlivesTheProgram()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddOperator(db, "admin", "#hash:right password"));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        // (The pictures the work folder lacks are told first.)
        const auto logins = [](const ProgramRun& run) { return run.messages.filter(QStringLiteral("用户")); };
        for (int attempt = 1; attempt <= 5; ++attempt)
            QCOMPARE(logins(RunProgram(dir.path(), {"--try-log-in", "admin:wrong password"})), QStringList{kRefused});
        const QStringList last = logins(RunProgram(dir.path(), {"--try-log-in", "admin:right password"}));
        QCOMPARE(last.size(), 1);
        QVERIFY2(last.front().startsWith(QStringLiteral("用户“admin”登录失败次数过多，请等待")),
                 qPrintable(last.front()));
        QCOMPARE(db.ClientQuery("select count(*) from 操作日志 where 操作 = '登录失败'"), QStringLiteral("5"));
    }

    // A fault of the database at login is told as such and counts as no failure.
    void dialogFaultIsNoFailure()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(AddOperator(db, "admin", "#hash:pw"));
        TestClock clock;
        CLoginThrottle throttle(&db.Connection(), clock.Get());
        LoginDialog login(db.Connection(), throttle);
        for (int attempt = 1; attempt <= 4; ++attempt) QCOMPARE(login.Try("admin", "wrong"), QStringList{kRefused});

        auto other = db.OpenSecondConnection();
        QVERIFY(other && other->ExecuteQuietly(QStringLiteral("BEGIN EXCLUSIVE"), {}));
        db.Connection().SetLockWait(kTestLockWait);
        QCOMPARE(login.Try("admin", "wrong"), QStringList{FaultMessage(DbFault::Locked)});
        QVERIFY(other->ExecuteQuietly(QStringLiteral("ROLLBACK"), {}));
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), 0);
        QCOMPARE(login.Try("admin", "wrong"), QStringList{kRefused});  // the fifth failure
        QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), 30);
    }

    void dialogCancelledByEsc()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        CLoginDlg dlg(&db.Connection());
        // Queued before DoModal because that call returns only when the dialog closes; the key
        // press is delivered by the event loop that runs inside it.
        QTimer::singleShot(0, &dlg, [&dlg] { QTest::keyClick(&dlg, Qt::Key_Escape); });
        QCOMPARE(dlg.DoModal(), 2);
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
