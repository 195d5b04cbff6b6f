// The first-run setup: the dialog headless on real folders, SQLite files and the
// test PostgreSQL server, its boxes answered through the presenter; and the
// program under test started on a working folder.

#include "base/PasswordHash.h"
#include "app/SetupDlg.h"
#include "base/WorkFolder.h"
#include "domain/records/Schema.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

// Lets a QVariant hold a Choice, which the addColumn and QFETCH calls below rely on. The macro
// specializes a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CSetupDlg::Choice)

namespace {

using Choice = CSetupDlg::Choice;

int Mode(const QString& path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The entries of an operator or a server, "" for those left as they are.
struct Entries
{
    // The tests fill this by position: three operator values first, then five server values. A new
    // member in the middle would shift the braces in every caller.
    QString name, password, again;
    QString host, port, database, user, serverPassword;
};

void Fill(CSetupDlg& dialog, Choice choice, const Entries& e)
{
    dialog.ChoiceButton(choice)->setChecked(true);
    const std::pair<QLineEdit*, QString> fields[] = {
        {dialog.OperatorNameEdit(), e.name},   {dialog.PasswordEdit(), e.password},
        {dialog.PasswordAgainEdit(), e.again}, {dialog.HostEdit(), e.host},
        {dialog.PortEdit(), e.port},           {dialog.DatabaseEdit(), e.database},
        {dialog.UserNameEdit(), e.user},       {dialog.ServerPasswordEdit(), e.serverPassword}};
    for (const auto& [edit, text] : fields)
        if (!text.isNull()) edit->setText(text);
}

// "确定" on the shown dialog; true when it closed as set up.
bool PressOk(CSetupDlg& dialog)
{
    // The dialog is shown without exec(), so the click runs its handler before mouseClick returns
    // and the outcome can be read on the next line. Callers create their MessageRecorder before
    // this call, so that it catches what the handler reports.
    dialog.show();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    return dialog.result() == QDialog::Accepted && !dialog.isVisible();
}

// Takes everything after the first colon, so "localhost:5433" gives "5433"; an address without a
// colon would give an empty string.
QString PostgresPort() { return TestDatabase::PostgresAddress().section(u':', 1); }

}  // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. A successful setup moves the
    // process into its new folder, which disappears with the test's QTemporaryDir, and faults()
    // compares the current folder with this starting point.
    void init() { QDir::setCurrent(QDir::tempPath()); }

    // From the top: where, the three choices, the operator, the server, the buttons;
    // every entry named by its label; the groups follow the choice.
    void layoutAndChoices()
    {
        CSetupDlg dialog("/home/u/.local/share/quorvan");
        QCOMPARE(dialog.windowTitle(), QString("初始设置"));
        QVERIFY(dialog.ChoiceButton(Choice::EmptyDatabase)->isChecked());
        QCOMPARE(dialog.PortEdit()->text(), QString("5432"));
        QCOMPARE(dialog.DatabaseEdit()->text(), QString("Quorvan"));
        QVERIFY(dialog.OkButton()->isDefault());
        QCOMPARE(dialog.OkButton()->text(), QString("确定(&O)"));
        QCOMPARE(dialog.CancelButton()->text(), QString("取消(&C)"));
        for (QLineEdit* e : {dialog.PasswordEdit(), dialog.PasswordAgainEdit(), dialog.ServerPasswordEdit()})
            QCOMPARE(e->echoMode(), QLineEdit::Password);

        // Every field has its label as buddy, in order from the top; the folder is a label's text.
        QStringList labels;
        QList<QWidget*> fields;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->buddy()) continue;
            labels << label->text();
            fields << label->buddy();
        }
        QCOMPARE(labels, (QStringList{"数据将保存在：", "操作员名：", "密码：", "确认密码：", "主机：", "端口：",
                                      "数据库：", "用户名：", "密码："}));
        auto* where = qobject_cast<QLabel*>(fields.front());
        QVERIFY(where);
        QCOMPARE(where->text(), QString("/home/u/.local/share/quorvan"));

        // The tab order is the order from the top.
        const QList<QWidget*> expected = {dialog.ChoiceButton(Choice::EmptyDatabase),
                                          dialog.ChoiceButton(Choice::DemoDatabase),
                                          dialog.ChoiceButton(Choice::Server),
                                          dialog.OperatorNameEdit(),
                                          dialog.PasswordEdit(),
                                          dialog.PasswordAgainEdit(),
                                          dialog.HostEdit(),
                                          dialog.PortEdit(),
                                          dialog.DatabaseEdit(),
                                          dialog.UserNameEdit(),
                                          dialog.ServerPasswordEdit(),
                                          dialog.OkButton(),
                                          dialog.CancelButton()};
        QList<QWidget*> chain;
        QWidget* w = expected.front();
        do {
            if (expected.contains(w)) chain << w;
            w = w->nextInFocusChain();
        } while (w != expected.front() && chain.size() < expected.size());
        QCOMPARE(chain, expected);

        const std::pair<Choice, bool> cases[] = {
            {Choice::Server, true}, {Choice::DemoDatabase, false}, {Choice::EmptyDatabase, false}};
        for (const auto& [choice, server] : cases) {
            dialog.ChoiceButton(choice)->setChecked(true);
            QCOMPARE(dialog.OperatorGroup()->isEnabled(), !server);
            QCOMPARE(dialog.ServerGroup()->isEnabled(), server);
        }
    }

    // Input checks run together into one warning; nothing is made.
    void badInput_data()
    {
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QStringList>("entries");  // name, password, again | host, port, database, user
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << Choice::EmptyDatabase << QStringList{"", "", ""}
                                 << "操作员名不能为空！密码不能为空！";
        QTest::newRow("blank name, passwords differ")
            << Choice::DemoDatabase << QStringList{"  ", "a", "b"}
            << "操作员名不能为空！密码至少需要8个字符！两次输入的密码不一致！";
        QTest::newRow("password is the name")
            << Choice::EmptyDatabase << QStringList{" Bookkeeper", "bookkeeper", "bookkeeper"}
            << "密码不能与用户名相同！";
        QTest::newRow("second password only")
            << Choice::EmptyDatabase << QStringList{"clerk", "", "b"} << "密码不能为空！两次输入的密码不一致！";
        QTest::newRow("server: all empty")
            << Choice::Server << QStringList{"", "", "", ""}
            << "主机不能为空！端口必须是1到65535之间的整数！数据库不能为空！用户名不能为空！";
        for (const char* port : {"0", "65536", "-1", "+80", "54 32", "abc", "99999999999"})
            QTest::newRow(qPrintable(QString("server: port ") + port))
                << Choice::Server << QStringList{"db", port, "Quorvan", "sa"} << "端口必须是1到65535之间的整数！";
    }
    void badInput()
    {
        QFETCH(Choice, choice);
        QFETCH(QStringList, entries);
        QFETCH(QString, message);
        QTemporaryDir temp;
        const QString folder = temp.filePath("quorvan");
        CSetupDlg dialog(folder);
        if (choice == Choice::Server)
            Fill(dialog, choice, {{}, {}, {}, entries[0], entries[1], entries[2], entries[3], {}});
        else
            Fill(dialog, choice, {entries[0], entries[1], entries[2], {}, {}, {}, {}, {}});
        MessageRecorder messages;
        QVERIFY(!PressOk(dialog));
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.Requests().front().icon, MessageIcon::Warning);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A new embedded database, empty or with the demo rows, and its first operator.
    void embeddedDatabase_data()
    {
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("employees");
        QTest::addColumn<QString>("departments");
        QTest::newRow("empty") << Choice::EmptyDatabase << "0"
                               << "0";
        QTest::newRow("demo") << Choice::DemoDatabase << "12"
                              << "6";
    }
    void embeddedDatabase()
    {
        QFETCH(Choice, choice);
        QFETCH(QString, employees);
        QFETCH(QString, departments);
        QTemporaryDir temp;
        const QString folder = temp.filePath("share/quorvan");
        CSetupDlg dialog(folder);
        Fill(dialog, choice, {"  clerk ", " pass word", " pass word", {}, {}, {}, {}, {}});
        MessageRecorder messages;
        QVERIFY(PressOk(dialog));
        QCOMPARE(messages.Texts(), QStringList{});
        QCOMPARE(QDir::currentPath(), folder);

        QCOMPARE(Mode(temp.filePath("share")), 0700);
        QCOMPARE(Mode(folder), 0700);
        QCOMPARE(Mode(folder + "/SysSet.ini"), 0600);
        QCOMPARE(Contents(folder + "/SysSet.ini"), QByteArray("[Server]\nhost=.\ndatabase=Quorvan\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Quorvan.db", "Quorvan.db.lock", "SysSet.ini"}));
        const QString db = folder + "/Quorvan.db";
        QCOMPARE(Mode(db), 0600);  // personal data: its owner's alone
        QCOMPARE(TestDatabase::SqliteClientQuery(db, "select count(*) from sqlite_master where type = 'table';"
                                                     "select count(*) from 操作用户;"
                                                     "select count(*) from 员工; select count(*) from 部门"),
                 QString::number(SchemaTables().size() + AddedTables().size()) + "\n1\n" + employees + "\n" +
                     departments);
        const QString stored = TestDatabase::SqliteClientQuery(db, "select 用户名 || '|' || 密码 from 操作用户");
        QVERIFY2(stored.startsWith("clerk|$argon2id$"), qPrintable(stored));
    }

    // The server's database must hold the tables and an operator before anything is written.
    void serverDatabase()
    {
        TestDatabase bare(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(bare);
        TestDatabase prepared(DbEngine::PostgreSql);
        QUORVAN_REQUIRE_DATABASE(prepared);
        QTemporaryDir temp;
        const QString folder = temp.filePath("quorvan");
        struct Case
        {
            QString port, database, message;
        };
        const Case failing[] = {
            {"1", prepared.Catalog(), "无法连接数据库服务器，请检查主机、端口、数据库、用户名和密码！"},
            {PostgresPort(), "no_such_database", "无法连接数据库服务器，请检查主机、端口、数据库、用户名和密码！"},
            {PostgresPort(), bare.Catalog(), "数据库中没有操作用户表，请先用 quorvan-admin init 建立数据表！"},
            {PostgresPort(), prepared.Catalog(), "数据库中还没有操作员，请先用 quorvan-admin add-operator 添加！"},
        };
        for (const Case& c : failing) {
            CSetupDlg dialog(folder);
            Fill(dialog, Choice::Server, {{}, {}, {}, " 127.0.0.1 ", c.port, c.database, "postgres", {}});
            MessageRecorder messages;
            QVERIFY(!PressOk(dialog));
            QCOMPARE(messages.Texts(), QStringList{c.message});
            QVERIFY(!QFileInfo::exists(folder));
        }

        QVERIFY(prepared.Exec("insert into 操作用户 values('clerk', 'x')"));
        CSetupDlg dialog(folder);
        Fill(dialog, Choice::Server,
             {{}, {}, {}, "127.0.0.1", PostgresPort(), prepared.Catalog(), "postgres", " secret "});
        MessageRecorder messages;
        QVERIFY(PressOk(dialog));
        QCOMPARE(messages.Texts(), QStringList{});
        QCOMPARE(Mode(folder), 0700);
        QCOMPARE(Mode(folder + "/SysSet.ini"), 0600);
        QCOMPARE(Contents(folder + "/SysSet.ini"),
                 QStringLiteral("[Server]\nhost=127.0.0.1:%1\ndatabase=%2\nusername=postgres\npassword=\" secret \"\n"
                                "provider=PostgreSQL\n")
                     .arg(PostgresPort(), prepared.Catalog())
                     .toUtf8());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"SysSet.ini"});
    }

    // What cannot be made is reported with its path, and nothing stays behind.
    void faults()
    {
        QTemporaryDir temp;
        QFile(temp.filePath("file")).open(QIODevice::WriteOnly);
        QDir().mkpath(temp.filePath("has-db"));
        QFile kept(temp.filePath("has-db/Quorvan.db"));
        kept.open(QIODevice::WriteOnly);
        kept.write("keep");
        kept.close();
        // A folder whose SysSet.ini cannot be replaced, as it is a folder.
        QDir().mkpath(temp.filePath("ini-is-folder/SysSet.ini"));
        // A folder where not even root can make a file.
        const QString procFolder = QStringLiteral("/proc/%1").arg(QCoreApplication::applicationPid());

        const struct
        {
            QString folder, message;
        } cases[] = {
            {temp.filePath("file/quorvan"), "无法建立文件夹\n" + temp.filePath("file/quorvan")},
            {temp.filePath("has-db"), "工作文件夹中已经有数据库文件\n" + temp.filePath("has-db/Quorvan.db")},
            {procFolder, "无法建立数据库\n" + procFolder + "/Quorvan.db"},
            {temp.filePath("ini-is-folder"), "无法写入设置文件\n" + temp.filePath("ini-is-folder/SysSet.ini")},
        };
        for (const auto& c : cases) {
            CSetupDlg dialog(c.folder);
            Fill(dialog, Choice::EmptyDatabase, {"clerk", "clerk pass", "clerk pass", {}, {}, {}, {}, {}});
            MessageRecorder messages;
            QVERIFY(!PressOk(dialog));
            QCOMPARE(messages.Texts(), QStringList{c.message});
            QCOMPARE(QDir::currentPath(), QDir::tempPath());
        }
        QCOMPARE(Contents(temp.filePath("has-db/Quorvan.db")), QByteArray("keep"));
        QCOMPARE(QDir(temp.filePath("has-db")).entryList(QDir::Files | QDir::Hidden), QStringList{"Quorvan.db"});
        QCOMPARE(QDir(temp.filePath("ini-is-folder")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // Esc, like "取消", leaves nothing made.
    void escapeMakesNothing()
    {
        QTemporaryDir temp;
        CSetupDlg dialog(temp.filePath("quorvan"));
        Fill(dialog, Choice::EmptyDatabase, {"clerk", "clerk pass", "clerk pass", {}, {}, {}, {}, {}});
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(temp.filePath("quorvan")));
    }

    // The program on a new folder: the setup first; cancelled, the program ends
    // with 0 and makes nothing; done, it goes on to the splash, the login and the
    // main window, and later starts go straight there. Settings present but the
    // database gone: the one connection box.
    void programOnAWorkFolder()
    {
        QTemporaryDir temp;
        const QString folder = temp.filePath("xdg/quorvan");
        ProgramRun run = RunProgram(temp.path(), {"--user", "--set-up", "cancel"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.messages, QStringList{});
        QCOMPARE(run.windows, QStringList{});  // gone before it was photographed
        QVERIFY(!QFileInfo::exists(temp.filePath("xdg")));

        const QString mainWindow = "人事管理系统  1.0";
        run = RunProgram(temp.path(), {"--user", "--set-up", "empty:clerk:clerk pass", "--log-in", "clerk:clerk pass"},
                         mainWindow);
        QCOMPARE(run.messages, QStringList{});
        QVERIFY2(run.windows.contains(mainWindow), qPrintable(run.windows.join(", ")));
        QVERIFY(QFileInfo::exists(folder + "/SysSet.ini"));

        run = RunProgram(temp.path(), {"--workdir", "xdg/quorvan", "--log-in", "clerk:clerk pass"}, mainWindow);
        QCOMPARE(run.messages, QStringList{});
        QVERIFY2(run.windows.contains(mainWindow), qPrintable(run.windows.join(", ")));
        QVERIFY(!run.windows.contains("初始设置"));

        QVERIFY(QFile::remove(folder + "/Quorvan.db"));
        run = RunProgram(temp.path(), {"--user"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.messages, QStringList{"数据库连接失败!"});
        QVERIFY(!QFileInfo::exists(folder + "/Quorvan.db"));
    }

    // A server database prepared by the tool: the setup connects the folder to it
    // and its operator logs in.
    void programOnAServer()
    {
        TestDatabase db(DbEngine::PostgreSql);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Exec(QStringLiteral("insert into 操作用户 values('clerk', '%1')").arg(HashPassword("pw"))));
        QTemporaryDir temp;
        const QString mainWindow = "人事管理系统  1.0";
        const ProgramRun run = RunProgram(
            temp.path(),
            {"--workdir", "desk", "--set-up",
             "server:127.0.0.1:" + PostgresPort() + ":" + db.Catalog() + ":postgres:", "--log-in", "clerk:pw"},
            mainWindow);
        QCOMPARE(run.messages, QStringList{});
        QVERIFY2(run.windows.contains(mainWindow), qPrintable(run.windows.join(", ")));
        QCOMPARE(Mode(temp.filePath("desk/SysSet.ini")), 0600);
        QVERIFY(Contents(temp.filePath("desk/SysSet.ini")).endsWith("provider=PostgreSQL\n"));
    }
};

// The dialogs are widgets and need the QApplication that this macro creates when Qt Widgets is in
// use.
QTEST_MAIN(TestSetup)
#include "test_setup.moc"
