// The options of quorvan and quorvan-admin, the folders the program reads and
// writes, and the private files it makes.

#include "base/CommandLine.h"
#include "base/Settings.h"
#include "base/WorkFolder.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Lets the enum travel inside a QVariant, which is how a data column carries it from
// options_data() to QFETCH.
Q_DECLARE_METATYPE(OptionPlace)

namespace {

// Unset, this gives an empty string and the program paths become "/quorvan" and "/quorvan-admin".
// Unless such files exist, the start fails and the exit code stays -1.
QString RunDir() { return qEnvironmentVariable("QUORVAN_RUN_DIR"); }

// No way to reach a display: what needs none must still work.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well: an inherited "offscreen" would let a graphical start succeed
    // without a display and hide that one was attempted.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    return env;
}

int Mode(const QString& path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Options -> what the process does, its working folder and what is passed on.
    void options_data()
    {
        QTest::addColumn<OptionPlace>("place");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<int>("exitCode");  // -1: the program starts
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("rest");
        QTest::addColumn<QString>("error");
        const OptionPlace any = OptionPlace::Anywhere, before = OptionPlace::BeforeCommand;
        const QString userHome = "/home/u/.local/share/quorvan";
        QTest::newRow("none") << any << QStringList{} << "/x" << -1 << "" << QStringList{} << "";
        QTest::newRow("user, XDG absolute")
            << any << QStringList{"--user"} << "/x/data" << -1 << "/x/data/quorvan" << QStringList{} << "";
        QTest::newRow("user, XDG empty") << any << QStringList{"--user"} << "" << -1 << userHome << QStringList{} << "";
        QTest::newRow("user, XDG relative")
            << any << QStringList{"--user"} << "rel/data" << -1 << userHome << QStringList{} << "";
        QTest::newRow("workdir relative")
            << any << QStringList{"--workdir", "w/../v"} << "" << -1 << "/cur/v" << QStringList{} << "";
        QTest::newRow("workdir wins before")
            << any << QStringList{"--workdir", "/a", "--user"} << "" << -1 << "/a" << QStringList{} << "";
        QTest::newRow("workdir wins after")
            << any << QStringList{"--user", "--workdir=/a/"} << "" << -1 << "/a" << QStringList{} << "";
        QTest::newRow("toolkit options pass") << any << QStringList{"-platform", "offscreen", "--user", "file"} << ""
                                              << -1 << userHome << QStringList{"-platform", "offscreen", "file"} << "";
        QTest::newRow("version") << any << QStringList{"--version"} << "" << 0 << "" << QStringList{} << "";
        QTest::newRow("help") << any << QStringList{"--user", "--help"} << "" << 0 << userHome << QStringList{} << "";
        QTest::newRow("workdir without folder")
            << any << QStringList{"--workdir"} << "" << 2 << "" << QStringList{} << "--workdir needs a folder";
        QTest::newRow("workdir empty") << any << QStringList{"--workdir="} << "" << 2 << "" << QStringList{}
                                       << "--workdir needs a folder";
        QTest::newRow("unknown") << any << QStringList{"--user", "--platform"} << "" << 2 << "" << QStringList{}
                                 << "unknown option --platform";
        QTest::newRow("tool: options before the command") << before << QStringList{"--user", "init", "--demo"} << ""
                                                          << -1 << userHome << QStringList{"init", "--demo"} << "";
        QTest::newRow("tool: after the command they are its words")
            << before << QStringList{"show", "--workdir", "/a"} << "" << -1 << ""
            << QStringList{"show", "--workdir", "/a"} << "";
        QTest::newRow("tool: unknown before the command")
            << before << QStringList{"--demo", "init"} << "" << 2 << "" << QStringList{} << "unknown option --demo";
    }
    void options()
    {
        QFETCH(OptionPlace, place);
        QFETCH(QStringList, args);
        QFETCH(QString, xdgDataHome);
        QFETCH(int, exitCode);
        QFETCH(QString, folder);
        QFETCH(QStringList, rest);
        QFETCH(QString, error);
        const CommandLine line = ParseCommandLine(args, place, {xdgDataHome, "/home/u", "/cur"});
        const int code = line.action == CommandLineAction::Start    ? -1
                         : line.action == CommandLineAction::Refuse ? 2
                                                                    : 0;
        QCOMPARE(code, exitCode);
        QCOMPARE(line.workFolder, folder);
        QCOMPARE(line.rest, rest);
        QCOMPARE(line.error, error);
    }

    // The built programs, with no display to reach.
    void programsAnswerWithoutDisplay()
    {
        const QProcessEnvironment env = WithoutDisplay();
        const QString quorvan = RunDir() + "/quorvan";
        ProcessRun run = RunProcess(quorvan, {"--version"}, QDir::tempPath(), env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString("quorvan 1.0\n"));
        QCOMPARE(run.err, QString());

        run = RunProcess(quorvan, {"--help"}, QDir::tempPath(), env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, ProgramUsage());
        QVERIFY(run.out.contains("--user") && run.out.contains("--workdir DIR"));
        QCOMPARE(run.err, QString());

        run = RunProcess(quorvan, {"--frobnicate"}, QDir::tempPath(), env);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "quorvan: unknown option --frobnicate\n" + ProgramUsage());

        run = RunProcess(quorvan, {"--workdir"}, QDir::tempPath(), env);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, "quorvan: --workdir needs a folder\n" + ProgramUsage());

        run = RunProcess(RunDir() + "/quorvan-admin", {"--help"}, QDir::tempPath(), env);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("usage: quorvan-admin init") && run.out.contains("--workdir DIR"),
                 qPrintable(run.out));
        QCOMPARE(run.err, QString());
    }

    // quorvan-admin on a working folder: init makes the folder, the other commands
    // need it; the settings and the database are that folder's.
    // Neither program can leave a core dump: while each waits (the program at its
    // first-run setup, quorvan-admin for a password) its core size is 0 and it is
    // not dumpable (its /proc files then belong to root, and its memory cannot be read).
    void noCoreDumps()
    {
        QTemporaryDir temp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", temp.filePath("xdg"));
        env.remove("QUORVAN_OPERATOR_PASSWORD");
        const std::pair<QString, QStringList> programs[] = {{RunDir() + "/quorvan", {"--user"}},
                                                            {RunDir() + "/quorvan-admin", {"add-operator", "clerk"}}};
        for (const auto& [program, args] : programs) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(temp.path());
            p.start(program, args);
            QVERIFY(p.waitForStarted());
            const QString proc = QStringLiteral("/proc/%1/").arg(p.processId());
            QByteArray limits;
            // The limit is set before anything else; the exec may still be under way at first.
            QTRY_VERIFY_WITH_TIMEOUT((limits =
                                          [&] {
                                              QFile f(proc + "limits");
                                              return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                                          }())
                                         .contains(QByteArray("Max core file size        0                    0")),
                                     10000);
            QFile memory(proc + "mem");
            if (geteuid() != 0) QVERIFY(!memory.open(QIODevice::ReadOnly));
            p.kill();
            p.waitForFinished();
        }
    }

    void adminWorksOnTheWorkFolder()
    {
        QTemporaryDir temp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", temp.filePath("data"));
        env.insert("QUORVAN_OPERATOR_PASSWORD", "clerk password");
        const QString admin = RunDir() + "/quorvan-admin";
        const QString user = temp.filePath("data/quorvan");

        ProcessRun run = RunProcess(admin, {"--user", "show"}, temp.path(), env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!QFileInfo::exists(temp.filePath("data")));

        run = RunProcess(admin, {"--user", "init"}, temp.path(), env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "created 28 tables (12 base tables and 16 added ones) in " + user + "/Quorvan.db\n");
        QCOMPARE(Mode(temp.filePath("data")), 0700);
        QCOMPARE(Mode(user), 0700);
        QVERIFY(!QFileInfo::exists(temp.filePath("Quorvan.db")));

        run = RunProcess(admin, {"--workdir", "data/quorvan", "add-operator", "clerk"}, temp.path(), env);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(TestDatabase::SqliteClientQuery(user + "/Quorvan.db", "select 用户名 from 操作用户"),
                 QString("clerk"));
    }

    // Where the ready-to-run and the installed program find their data and plugin,
    // and where the export writes.
    void folders()
    {
        QTemporaryDir temp;
        const QString run = temp.filePath("run"), bin = temp.filePath("usr/bin");
        QVERIFY(QDir().mkpath(run + "/printmod"));
        QVERIFY(QDir().mkpath(bin));
        // Opening for writing creates an empty file, which is enough because just the resulting
        // path is compared. Of the two folders, "run" holds printmod and the plugin, "bin" holds
        // neither.
        QFile(run + "/libquorvan-calc.so").open(QIODevice::WriteOnly);

        QCOMPARE(DataFolderFor(run), run);
        QCOMPARE(DataFolderFor(bin), temp.filePath("usr/share/quorvan"));
        QCOMPARE(CalcPluginFileFor(run), run + "/libquorvan-calc.so");
        QCOMPARE(CalcPluginFileFor(bin), temp.filePath("usr/lib/quorvan/libquorvan-calc.so"));

        // With no work folder set, the ready-to-run program exports beside itself and the
        // installed one into the current folder. Once a work folder is set, it takes over, even
        // for "run".
        QCOMPARE(OutputFolderFor(run), run + "/print");
        QCOMPARE(OutputFolderFor(bin), QDir::currentPath() + "/print");
        SetWorkFolder(temp.filePath("work"));
        QCOMPARE(OutputFolderFor(run), temp.filePath("work/print"));
        QCOMPARE(PicturePath("st.jpg"), DataFolder() + "/st.jpg");
        // The work folder is state of the whole process. Clearing it brings back the "./" path and
        // keeps it out of the tests that follow.
        SetWorkFolder(QString());
        QCOMPARE(PicturePath("st.jpg"), QString("./st.jpg"));
    }

    // Folders the program makes are 0700 whatever the umask; the settings file is
    // 0600 from its first byte on and replaced whole.
    void privateFolderAndSettingsFile()
    {
        QTemporaryDir temp;
        const mode_t previousMask = ::umask(0);
        QStringList made;
        const bool madeOk = MakePrivateFolder(temp.filePath("a/b/c"), &made);
        ::umask(previousMask);
        QVERIFY(madeOk);
        QCOMPARE(made, (QStringList{temp.filePath("a"), temp.filePath("a/b"), temp.filePath("a/b/c")}));
        for (const QString& folder : made) QCOMPARE(Mode(folder), 0700);
        QFile(temp.filePath("file")).open(QIODevice::WriteOnly);
        QVERIFY(!MakePrivateFolder(temp.filePath("file/x")));

        const QString ini = temp.filePath("a/b/c/SysSet.ini");
        QFile old(ini);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[Server]\nhost=old\n");
        old.close();
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);

        ServerSettings s{"db.example:5433", "人事", " sa ", "\"quoted\" pass ", "PostgreSQL", {}, {}, {}, "Desk Role"};
        QVERIFY(WriteServerSettings(ini, s));
        QCOMPARE(Mode(ini), 0600);
        const ServerSettings back = ReadServerSettings(ini);
        QCOMPARE(back.host, s.host);
        QCOMPARE(back.database, s.database);
        QCOMPARE(back.userName, s.userName);
        QCOMPARE(back.password, s.password);
        QCOMPARE(back.provider, s.provider);
        QCOMPARE(back.deskRole, s.deskRole);
        QCOMPARE(QDir(temp.filePath("a/b/c")).entryList(QDir::Files | QDir::Hidden), QStringList{"SysSet.ini"});

        // Without a provider only the two keys of the embedded database.
        QVERIFY(WriteServerSettings(ini, {".", "Quorvan", "sa", "", "", "", "", {}, {}}));
        QFile written(ini);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("[Server]\nhost=.\ndatabase=Quorvan\n"));

        RemoveMadeFolders(made);  // not empty: nothing goes
        QVERIFY(QFileInfo::exists(ini));
        QVERIFY(QFile::remove(ini));
        RemoveMadeFolders(made);
        QVERIFY(!QFileInfo::exists(temp.filePath("a")));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
