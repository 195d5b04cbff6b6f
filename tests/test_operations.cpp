#include "base/PasswordHash.h"
#include "domain/records/Roles.h"
#include "domain/records/LoginCheck.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "domain/operations/BackupFile.h"
#include "domain/operations/DatabaseOps.h"
#include "domain/operations/Migrations.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Schema.h"
#include "tests/support/AdminRun.h"
#include "tests/support/CraftedBackup.h"
#include "tests/support/TableSnapshot.h"
#include "tests/support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <csignal>

// Lets QFETCH and addColumn carry the enum inside a QVariant. The macro specializes a Qt template,
// so it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DbEngine)

namespace {

// 数据库版本 as "版本 说明" lines, with each 应用时间 checked for its form.
QStringList Versions(CDbConnection& c)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    // A failed query gives one marker line that equals no expected list, so the comparison fails
    // and shows why.
    if (!rs.Open("select 版本, 说明, 应用时间 from 数据库版本 order by 版本")) return {"<cannot read>"};
    QStringList rows;
    // Checks the form alone: "2099-01-01 00:00:00" passes, a time with a "T" or with fractions of
    // a second does not. Static, so the pattern is compiled once.
    static const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const bool timed = time.match(rs.GetFieldText(2)).hasMatch();
        rows << rs.GetFieldText(0) + " " + rs.GetFieldText(1) + (timed ? "" : " <bad time>");
    }
    return rows;
}

// Every later write fails: SQLite refuses changes, PostgreSQL runs read-only transactions.
bool MakeReadOnly(CDbConnection& c)
{
    // Both settings belong to this one session. Another connection to the same database can still
    // write, and the setting lasts as long as the connection.
    return c.ExecuteQuietly(c.Engine() == DbEngine::Sqlite ? "PRAGMA query_only=1"
                                                           : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
                            {});
}

const QStringList kCurrentVersions{"1 基本表",
                                   "2 操作日志",
                                   "3 统计索引",
                                   "4 工资规则和专项附加扣除",
                                   "5 登录限制",
                                   "6 工资明细",
                                   "7 员工档案、劳动合同和调动记录",
                                   "8 操作员角色",
                                   "9 缴费参数和工资项目"};

// Rows whose values must cross every engine exactly: a double that is not its
// decimal text, a tiny one, characters beyond the BMP, NULLs, and log rows
// numbered by the identity column.
bool FillRows(CDbConnection& c)
{
    const bool ok =
        c.ExecuteQuietly("insert into 员工 (员工号, 员工名称, 性别, 年龄) values (1, ?, '男', 30)",
                         {TextParam("张伟😀")}) &&
        c.ExecuteQuietly("insert into 员工 (员工号, 员工名称) values (2, '李娜')", {}) &&
        c.ExecuteQuietly(
            "insert into 工资 (员工号, 年, 月, 基本工资, 养老保险) values (1, 2024, 1, "
            "cast(0.1 as double precision) + cast(0.2 as double precision), cast(1e-300 as double precision))",
            {}) &&
        c.ExecuteQuietly("insert into 考勤 values (1, 2024, 1, 2, 3, 0)", {}) &&
        c.ExecuteQuietly("insert into 部门 values (1, '人事部')", {}) &&
        ExecuteAndLogQuietly(c, InsertInto("职务").sql, {NumberParam("7"), TextParam("经理")},
                             InsertInto("职务").audited) &&
        ExecuteAndLogQuietly(c, InsertInto("职务").sql, {NumberParam("8"), TextParam("助理")},
                             InsertInto("职务").audited);
    if (!ok) qWarning() << c.LastError();
    return ok;
}

// Changes of the kinds an office makes after a backup.
bool ChangeRows(CDbConnection& c)
{
    // One insert, one delete and two updates, so a restore must take a row out, bring rows back
    // and reset values. It expects the rows of FillRows. The safetyCopy case calls it twice, with
    // a restore in between that removes department 9 again.
    return c.ExecuteQuietly("update 员工 set 员工名称='王芳' where 员工号=2", {}) &&
           c.ExecuteQuietly("delete from 考勤", {}) && c.ExecuteQuietly("insert into 部门 values (9, '新部门')", {}) &&
           c.ExecuteQuietly("update 工资 set 基本工资=5000", {});
}

QStringList DataTableNames()
{
    QStringList tables = AllTables();
    tables.removeOne("操作日志");
    return tables;
}

// The log as "序号 操作 表名" lines, oldest first.
QStringList LogLines(CDbConnection& c)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open("select 序号, 操作, 表名, 新值 from 操作日志 order by 序号")) return {"<cannot read>"};
    QStringList lines;
    for (; !rs.IsEOF(); rs.MoveNext())
        lines << rs.GetFieldText(0) + " " + rs.GetFieldText(1) + " " + rs.GetFieldText(2);
    return lines;
}

// The log's rows whole, "序号|时间|…|新值", oldest first.
QStringList LogRows(CDbConnection& c)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open("select 序号, 时间, 操作员, 操作, 表名, 键, 原值, 新值 from 操作日志 order by 序号"))
        return {"<cannot read>"};
    QStringList rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < 8; ++i) cells << rs.GetFieldText(i);
        rows << cells.join('|');
    }
    return rows;
}

QString LastLogValue(CDbConnection& c)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    // Descending order puts the newest entry first, so one row is enough. A failed query and an
    // empty log both give an empty string, which differs from the JSON text the callers expect.
    if (!rs.Open("select 新值 from 操作日志 order by 序号 desc") || rs.IsEOF()) return {};
    return rs.GetFieldText(0);
}

qint64 TotalRows(const TableSnapshot& snapshot)
{
    qint64 n = 0;
    // A snapshot holds one list of row texts for each table, so the sum of the list sizes is the
    // row count that the backup command reports.
    for (const QStringList& rows : snapshot) n += rows.size();
    return n;
}

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened reads as no bytes, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // Existing content is replaced. Writing no bytes succeeds too, since 0 equals 0, and creates
    // an empty file; the "occupied" case of migrateRefusals uses that.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString Sha256(const QString& file)
{
    return QCryptographicHash::hash(ReadAll(file), QCryptographicHash::Sha256).toHex();
}

// Files that a restore leaves only when it goes on: safety copies, unpacked payloads.
QStringList Leftovers(const QString& dir)
{
    return QDir(dir).entryList({"*before-restore*", "*.restore-*", "*.restored-*", "*.payload-*", "*.part*"},
                               QDir::Files);
}

// The folder's SysSet.ini names the database, the backup goes to F there.
struct AdminFolder
{
    // The folder and all in it are deleted with this object, so it must outlive every run of the
    // admin program that works there.
    QTemporaryDir dir;
    // Builds a path and creates nothing.
    QString File(const QString& name) const { return dir.filePath(name); }
};

// A settings file for another database.
bool WriteSettings(const QString& file, const QString& host, const QString& database, const QString& provider,
                   const QString& driver = QString())
{
    // The driver line is written only when a driver is given, so the same helper serves native and
    // ODBC connections.
    const QString odbc = driver.isEmpty() ? QString() : QStringLiteral("driver=%1\n").arg(driver);
    return WriteAll(file, QStringLiteral("[Server]\nhost=%1\ndatabase=%2\nusername=postgres\npassword=\nprovider=%3\n")
                                  .arg(host, database, provider)
                                  .toUtf8() +
                              odbc.toUtf8());
}

// What migrate prints on success.
QString MigrateReport(const TableSnapshot& copied, const QString& from, const QString& to, const QString& settings)
{
    QString text;
    qint64 rows = 0;
    for (const QString& table : AllTables()) {
        // The lines follow the order of AllTables(), so the comparison with the printed report
        // also fixes the order in which tables are reported.
        text += QStringLiteral("  %1: %2 rows\n").arg(table).arg(copied[table].size());
        rows += copied[table].size();
    }
    // Each arg() call fills the lowest placeholder still open: the row total goes to %1, the three
    // strings to %2 to %4, the table count to %5. Reordering the calls would move the values. The
    // calls bind to this literal alone, so the table lines in text are not searched for
    // placeholders.
    return text + QStringLiteral("copied %5 tables (%1 rows) from %2 to %3; the source was not changed. To work on the "
                                 "copy, use %4 as SysSet.ini.\n")
                      .arg(rows)
                      .arg(from, to, settings)
                      .arg(AllTables().size());
}

// An SQLite database with FillRows' rows and its backup b.qbak in a folder of its own.
struct BackedUpDatabase
{
    TestDatabase db{DbEngine::Sqlite};
    AdminFolder here;
    QString file = here.File("b.qbak");
    bool Make()
    {
        return FillRows(db.Connection()) && WriteBackup(db.Connection(), file).status == BackupResult::Written;
    }
};

// A payload as the program's steps make it at the version, with two employees
// and a department; version 0: the database of the program before versions.
bool MakePayload(const QString& file, int version)
{
    QFile::remove(file);
    if (version == 0)
        return QFile::copy(LegacyDatabaseFile(), file) &&
               QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    if (!WriteAll(file, {})) return false;
    CDbConnection c;
    if (!c.Connect(".", file.chopped(3), "sa", "", -1)) return false;
    for (const MigrationStep& step : MigrationSteps()) {
        if (step.version > version) break;
        if (!step.apply(c) ||
            !c.ExecuteQuietly("insert into 数据库版本 values(?,?,'2026-01-01 00:00:00')",
                              {NumberParam(QString::number(step.version)), TextParam(step.description)}))
            return false;
    }
    return c.ExecuteQuietly("insert into 员工 (员工号, 员工名称) values (11, '赵一'), (12, '钱二')", {}) &&
           c.ExecuteQuietly("insert into 部门 values (3, '财务部')", {});
}

// Overwrites the page of the table's rows with bytes no page holds.
bool DamagePageOf(const QString& file, const QString& table)
{
    const int page =
        TestDatabase::SqliteClientQuery(file, "select rootpage from sqlite_master where name='" + table + "'")
            .trimmed()
            .toInt();
    const int size = TestDatabase::SqliteClientQuery(file, "pragma page_size").trimmed().toInt();
    QFile f(file);
    return page > 1 && size > 0 && f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * size) &&
           f.write(QByteArray(size, '\x5a')) == size;
}

// The multiline option lets ^ and $ match at each line end, so the line is found in the middle of
// the header. Callers pass just the first 200 bytes of a backup, because binary data follows the
// header, and take the time from capture 1.
const QRegularExpression kCreated("^created: (.*)$", QRegularExpression::MultilineOption);

}  // namespace

class TestOperations : public QObject
{
    Q_OBJECT
private slots:
    void upgradesTheDatabaseOfThePreviousProgram_data() { AddEngineRows(); }
    void upgradesTheDatabaseOfThePreviousProgram()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(LoadLegacyDatabase(db));
        CDbConnection& c = db.Connection();
        const TableSnapshot before = Snapshot(c, TwelveTables());
        QTemporaryDir dir;
        const auto committed = OpenLegacyCopy(dir);
        QVERIFY(committed);
        QCOMPARE(before, Snapshot(*committed, TwelveTables()));
        QCOMPARE(before["员工"].size(), 12);

        const UpgradeResult r = UpgradeDatabase(c);
        QCOMPARE(r.status, UpgradeResult::Upgraded);
        QCOMPARE(r.databaseVersion, 1);
        QCOMPARE(r.programVersion, ProgramSchemaVersion());
        QCOMPARE(Snapshot(c, TwelveTables()), before);
        QCOMPARE(Versions(c), kCurrentVersions);
        for (const char* added : {"操作日志", "工资规则", "专项附加扣除"})
            QCOMPARE(Snapshot(c, {added})[added], QStringList());
        TestDatabase fresh(engine);  // as init makes it
        QUORVAN_REQUIRE_DATABASE(fresh);
        QCOMPARE(StoredTables(c), StoredTables(fresh.Connection()));

        CDbRecordset rs;
        rs.SetConnection(&c);
        QVERIFY(CheckOperatorLogin(c, rs, "admin", kLegacyPassword));
        // Whoever could log in before roles came keeps every right.
        QCOMPARE(SessionRole(c), std::optional<Role>(Role::Admin));
        QCOMPARE(db.ClientQuery("select 用户名 || ':' || 角色 from 操作员角色"), QStringLiteral("admin:系统管理员"));

        // Opened again it is current: nothing is written, so a read-only database opens too.
        const TableSnapshot upgraded = Snapshot(c, AllTables());
        QVERIFY(MakeReadOnly(c));
        QCOMPARE(UpgradeDatabase(c).status, UpgradeResult::Current);
        QCOMPARE(Snapshot(c, AllTables()), upgraded);
    }

    // A database from before roles that cannot take them now (read-only) opens, and
    // every operator is 系统管理员, as the upgrade would make them.
    void beforeRolesEveryOperatorIsAdmin_data() { AddEngineRows(); }
    void beforeRolesEveryOperatorIsAdmin()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection& c = db.Connection();
        for (const char* name : {"admin", "clerk"})
            QVERIFY(c.ExecuteQuietly("insert into 操作用户 values(?,?)",
                                     {TextParam(name), TextParam(HashPassword("pass-word-1"))}));
        const int roles = 8;
        for (const AddedTableDef& t : AddedTables())
            if (t.version >= roles) QVERIFY(db.Exec(QStringLiteral("drop table ") + QString::fromUtf8(t.table.name)));
        QVERIFY(db.Exec(QStringLiteral("delete from 数据库版本 where 版本 >= %1").arg(roles)));
        QVERIFY(MakeReadOnly(c));

        const UpgradeResult r = UpgradeDatabase(c);
        QCOMPARE(r.status, UpgradeResult::Deferred);
        QCOMPARE(UpgradeMessage(r), QString());
        CDbRecordset rs;
        rs.SetConnection(&c);
        QVERIFY(CheckOperatorLogin(c, rs, "clerk", "pass-word-1"));
        QCOMPARE(SessionRole(c), std::optional<Role>(Role::Admin));
        QCOMPARE(RefreshSessionRole(c), std::optional<Role>(Role::Admin));
        QCOMPARE(ReadOperatorRole(c, "nobody"), std::optional<Role>());
        QCOMPARE(CountAdmins(c), std::optional<int>(2));
        QCOMPARE(Versions(c).size(), roles - 1);
    }

    void addOperatorUpgradesFirst_data() { AddEngineRows(); }
    void addOperatorUpgradesFirst()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(LoadLegacyDatabase(db));
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const TableSnapshot before = Snapshot(db.Connection(), TwelveTables());
        const AdminRun r = Admin(dir.path(), {"add-operator", "新人"}, "new password");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(Versions(db.Connection()), kCurrentVersions);
        TableSnapshot after = Snapshot(db.Connection(), TwelveTables());
        QCOMPARE(after["操作用户"].size(), 2);
        after.remove("操作用户");
        TableSnapshot expected = before;
        expected.remove("操作用户");
        QCOMPARE(after, expected);
    }

    void newerDatabaseIsRefused_data() { AddEngineRows(true); }
    void newerDatabaseIsRefused()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection& c = db.Connection();
        const int newer = ProgramSchemaVersion() + 1;
        QVERIFY(c.ExecuteQuietly("insert into 数据库版本 values(?,'以后的一步','2099-01-01 00:00:00')",
                                 {NumberParam(QString::number(newer))}));
        const TableSnapshot before = Snapshot(c, AllTables());

        const UpgradeResult r = UpgradeDatabase(c);
        QCOMPARE(r.status, UpgradeResult::Newer);
        QCOMPARE(r.databaseVersion, newer);
        QCOMPARE(UpgradeMessage(r), QStringLiteral("数据库的版本（%1）高于本程序支持的版本（%2），请使用新版本的程序。")
                                        .arg(newer)
                                        .arg(ProgramSchemaVersion()));

        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const AdminRun admin = Admin(dir.path(), {"add-operator", "新人"}, "new password");
        QCOMPARE(admin.exitCode, 1);
        QCOMPARE(admin.err,
                 QStringLiteral("%1: schema version %2 is newer than this program's %3; use a newer quorvan-admin\n")
                     .arg(AdminName(db))
                     .arg(newer)
                     .arg(ProgramSchemaVersion()));
        QCOMPARE(Snapshot(c, AllTables()), before);
    }

    void failingStepChangesNothing_data() { AddEngineRows(true); }
    void failingStepChangesNothing()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(LoadLegacyDatabase(db));
        CDbConnection& c = db.Connection();
        // Table names and rows are both kept: the names would show a table left over from a step,
        // the rows a change to existing data.
        const QStringList tables = StoredTables(c);
        const TableSnapshot before = Snapshot(c, TwelveTables());

        std::vector<MigrationStep> steps = MigrationSteps();
        // The extra step comes after all real ones and first succeeds in creating a table, then
        // fails on a table that does not exist. So there is work to undo, both its own and that of
        // the steps before it. A step reports failure by returning false.
        steps.push_back({ProgramSchemaVersion() + 1, "会失败的一步", [](CDbConnection& connection) {
                             return connection.ExecuteQuietly("CREATE TABLE 新表 (甲 INTEGER)", {}) &&
                                    connection.ExecuteQuietly("insert into 没有的表 values (1)", {});
                         }});
        const UpgradeResult r = UpgradeDatabase(c, steps);
        QCOMPARE(r.status, UpgradeResult::Failed);
        QVERIFY(!r.reason.isEmpty());
        QCOMPARE(UpgradeMessage(r), "数据库升级失败，未作任何改动：" + r.reason);
        QCOMPARE(StoredTables(c), tables);
        QCOMPARE(Snapshot(c, TwelveTables()), before);

        // The same connection must be usable at once. PostgreSQL refuses further statements in a
        // failed transaction, so this also shows that the failed upgrade ended its own.
        QCOMPARE(UpgradeDatabase(c).status, UpgradeResult::Upgraded);
    }

    // Another desk writing past the busy timeout: the upgrade gives up and changes nothing.
    void lockedDatabaseIsNotUpgraded()
    {
        TestDatabase db(DbEngine::Sqlite, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(LoadLegacyDatabase(db));
        const auto other = db.OpenSecondConnection();
        QVERIFY(other && other->ExecuteQuietly("BEGIN IMMEDIATE", {}));

        db.Connection().SetLockWait(kTestLockWait);
        const UpgradeResult r = UpgradeDatabase(db.Connection());
        QCOMPARE(r.status, UpgradeResult::Failed);
        QVERIFY2(r.reason.contains("locked"), qPrintable(r.reason));

        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const AdminRun admin =
            Admin(dir.path(), {"add-operator", "新人"}, "new password", {}, ShortLockWaitEnvironment());
        QCOMPARE(admin.exitCode, 1);
        QVERIFY2(admin.err.startsWith(AdminName(db) +
                                      QStringLiteral(": upgrade to schema version %1 failed, nothing was changed: ")
                                          .arg(ProgramSchemaVersion())),
                 qPrintable(admin.err));
        QVERIFY(other->ExecuteQuietly("ROLLBACK", {}));
        QVERIFY(!StoredTables(db.Connection()).contains("数据库版本"));
    }

    // Backup, changes, restore: every table as at the backup, within an engine and across.
    void restoreGivesBackEveryRow_data()
    {
        QTest::addColumn<DbEngine>("from");
        QTest::addColumn<DbEngine>("to");
        QTest::addColumn<bool>("yesLast");
        QTest::newRow("SQLite") << DbEngine::Sqlite << DbEngine::Sqlite << false;
        QTest::newRow("PostgreSQL") << DbEngine::PostgreSql << DbEngine::PostgreSql << true;
        QTest::newRow("SQLite to PostgreSQL") << DbEngine::Sqlite << DbEngine::PostgreSql << true;
        QTest::newRow("PostgreSQL to SQLite") << DbEngine::PostgreSql << DbEngine::Sqlite << false;
        QTest::newRow("sqlite-odbc") << DbEngine::Sqlite << DbEngine::Sqlite << true;
        QTest::newRow("postgresql-odbc") << DbEngine::PostgreSql << DbEngine::PostgreSql << false;
    }
    void restoreGivesBackEveryRow()
    {
        QFETCH(DbEngine, from);
        QFETCH(DbEngine, to);
        QFETCH(bool, yesLast);
        TestDatabase source(from);
        QUORVAN_REQUIRE_DATABASE(source);
        QVERIFY(FillRows(source.Connection()));
        const TableSnapshot atBackup = Snapshot(source.Connection(), AllTables());
        const QStringList logAtBackup = LogLines(source.Connection());
        AdminFolder here;
        QVERIFY(WriteIni(here.dir.path(), source));
        const QString file = here.File("b.qbak");
        const AdminRun backup = Admin(here.dir.path(), {"backup", file});
        QCOMPARE(backup.err, QString());
        QCOMPARE(backup.exitCode, 0);
        QCOMPARE(backup.out, QStringLiteral("backup of %1 written to %2 (%5 tables, %3 rows, schema version %4)\n")
                                 .arg(AdminName(source), file)
                                 .arg(TotalRows(atBackup))
                                 .arg(ProgramSchemaVersion())
                                 .arg(AllTables().size()));
        QCOMPARE(QFile::permissions(file) & 0x0777, QFileDevice::Permissions(0x0600));  // rw for its owner alone
        // A backup changes no data; the log names it with its size and checksum.
        TableSnapshot afterBackup = Snapshot(source.Connection(), AllTables());
        const QStringList backupRow = afterBackup["操作日志"].mid(atBackup["操作日志"].size());
        afterBackup["操作日志"] = atBackup["操作日志"];
        QCOMPARE(afterBackup, atBackup);
        QCOMPARE(backupRow.size(), 1);
        QCOMPARE(LastLogValue(source.Connection()),
                 QStringLiteral("{\"备份文件\":\"%1\",\"大小\":\"%2\",\"校验和\":\"%3\"}")
                     .arg(file)
                     .arg(QFileInfo(file).size())
                     .arg(QString::fromLatin1(ReadAll(file).right(65).left(64))));
        const QString created = kCreated.match(QString::fromUtf8(ReadAll(file).left(200))).captured(1);

        std::unique_ptr<TestDatabase> other;
        if (to != from) {
            other = std::make_unique<TestDatabase>(to);
            QUORVAN_REQUIRE_DATABASE(*other);
        }
        TestDatabase& target = other ? *other : source;
        if (other) QVERIFY(FillRows(target.Connection()));
        QVERIFY(ChangeRows(target.Connection()));
        // A change logged after the backup: the restore keeps its log row.
        QVERIFY(ExecuteAndLogQuietly(target.Connection(), InsertInto("职务").sql,
                                     {NumberParam("9"), TextParam("新职务")}, InsertInto("职务").audited));
        const QStringList liveLog = LogRows(target.Connection());
        AdminFolder there;
        QVERIFY(WriteIni(there.dir.path(), target));
        const QStringList args =
            yesLast ? QStringList{"restore", file, "--yes"} : QStringList{"restore", "--yes", file};
        const AdminRun restore = Admin(there.dir.path(), args);
        QCOMPARE(restore.err, QString());
        QCOMPARE(restore.exitCode, 0);
        const QStringList safety = QDir(there.dir.path()).entryList({"*-before-restore-*.qbak"});
        QCOMPARE(safety.size(), 1);
        QCOMPARE(restore.out, QStringLiteral("restored %1 from %2 (backup of %3); the previous data is in %4\n")
                                  .arg(AdminName(target), file, created, there.File(safety[0])));

        CDbConnection& c = target.Connection();
        QVERIFY(c.Open(QString(), -1));  // an embedded database is a new file now
        TableSnapshot restored = Snapshot(c, DataTableNames());
        TableSnapshot expected = atBackup;
        expected.remove("操作日志");
        QCOMPARE(restored, expected);
        // Every live log row as it was, each of the backup's rows once, then the restore's.
        const QStringList log = LogRows(c);
        QCOMPARE(log.mid(0, liveLog.size()), liveLog);
        QStringList contents;
        for (const QString& row : log) contents << row.section('|', 1);
        for (const QString& row : LogRows(source.Connection()).mid(0, logAtBackup.size()))
            QCOMPARE(contents.count(row.section('|', 1)), 1);
        QVERIFY2(log.last().contains("|恢复|"), qPrintable(log.last()));
        QCOMPARE(LastLogValue(c), QStringLiteral("{\"备份文件\":\"%1\",\"备份时间\":\"%2\"}").arg(file, created));
        if (target.Engine() == DbEngine::Sqlite && target.OdbcDriver().isEmpty()) {
            QCOMPARE(QFile::permissions(target.SqliteFile()) & 0x0777, QFileDevice::Permissions(0x0600));
            QCOMPARE(QFile::permissions(there.File(safety[0])) & 0x0777, QFileDevice::Permissions(0x0600));
        }

        // The safety copy holds the data as it was before.
        QVERIFY(ReadBackupFile(there.File(safety[0]), there.File("check.db")).status == BackupFileCheck::Valid);
    }

    // A backup of a database from before schema versions: restored, it is upgraded in the same step.
    void olderBackupIsUpgradedOnRestore_data() { AddEngineRows(); }
    void olderBackupIsUpgradedOnRestore()
    {
        QFETCH(DbEngine, engine);
        TestDatabase legacy(engine, false);
        QUORVAN_REQUIRE_DATABASE(legacy);
        QVERIFY(LoadLegacyDatabase(legacy));
        const TableSnapshot old = Snapshot(legacy.Connection(), TwelveTables());
        AdminFolder here;
        const QString file = here.File("old.qbak");
        const BackupResult written = WriteBackup(legacy.Connection(), file);
        QCOMPARE(written.status, BackupResult::Written);
        QCOMPARE(written.schemaVersion, 1);
        QVERIFY(ReadAll(file).contains("\nschema: 1\n"));
        QVERIFY(!StoredTables(legacy.Connection()).contains("数据库版本"));  // the backup wrote nothing

        TestDatabase current(engine);
        QUORVAN_REQUIRE_DATABASE(current);
        QVERIFY(FillRows(current.Connection()));
        QVERIFY(WriteIni(here.dir.path(), current));
        const AdminRun r = Admin(here.dir.path(), {"restore", "--yes", file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        CDbConnection& c = current.Connection();
        QVERIFY(c.Open(QString(), -1));
        QCOMPARE(Snapshot(c, TwelveTables()), old);
        QCOMPARE(Versions(c), kCurrentVersions);
        QCOMPARE(LogLines(c), (QStringList{"1 添加 职务", "2 添加 职务", "3 恢复 "}));  // the live log stays
        QCOMPARE(UpgradeDatabase(c).status, UpgradeResult::Current);
    }

    // Every damaged or foreign file is refused before anything is written.
    void damagedBackupIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("adminText");  // %1 the file, %2 its size, %3 the size it should have
        QTest::addColumn<QString>("screenText");
        const QString incomplete = "%1 is incomplete (%2 of %3 bytes)";
        const QString damaged = "%1 is damaged (checksum mismatch)";
        QTest::newRow("empty") << "cut:0"
                               << "%1 is incomplete (0 bytes, its header is cut off)"
                               << "备份文件不完整，无法恢复。";
        QTest::newRow("inside the header") << "cut:20"
                                           << "%1 is incomplete (20 bytes, its header is cut off)"
                                           << "备份文件不完整，无法恢复。";
        QTest::newRow("after the header") << "cut:header" << incomplete << "备份文件不完整，无法恢复。";
        QTest::newRow("at half") << "cut:half" << incomplete << "备份文件不完整，无法恢复。";
        QTest::newRow("one byte short") << "cut:1" << incomplete << "备份文件不完整，无法恢复。";
        QTest::newRow("header byte") << "flip:header" << damaged << "备份文件已损坏（校验和不符），无法恢复。";
        QTest::newRow("payload length") << "flip:length" << damaged << "备份文件已损坏（校验和不符），无法恢复。";
        QTest::newRow("payload byte") << "flip:payload" << damaged << "备份文件已损坏（校验和不符），无法恢复。";
        QTest::newRow("trailer byte") << "flip:trailer" << damaged << "备份文件已损坏（校验和不符），无法恢复。";
        QTest::newRow("a byte added") << "append" << damaged << "备份文件已损坏（校验和不符），无法恢复。";
        QTest::newRow("a database file") << "database"
                                         << "%1 is not a Quorvan backup"
                                         << "所选文件不是本系统的备份文件。";
        QTest::newRow("newer format") << "format"
                                      << "%1 was written by a newer version"
                                      << "该备份由新版本的程序写出，无法恢复。";
        QTest::newRow("newer schema") << "schema"
                                      << "%1 was written by a newer version"
                                      << "该备份由新版本的程序写出，无法恢复。";
        QTest::newRow("payload no database") << "payload"
                                             << "%1 holds no usable database: file is not a database"
                                             << "备份文件中的数据库无法使用：file is not a database";
    }
    void damagedBackupIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, adminText);
        QFETCH(QString, screenText);
        BackedUpDatabase fixture;
        QUORVAN_REQUIRE_DATABASE(fixture.db);
        QVERIFY(fixture.Make());
        TestDatabase& db = fixture.db;
        const AdminFolder& here = fixture.here;
        const QString& file = fixture.file;
        const TableSnapshot before = Snapshot(db.Connection(), AllTables());
        const QString dbFile = db.SqliteFile();
        const QString dbSum = Sha256(dbFile);

        QByteArray bytes = ReadAll(file);
        const qint64 full = bytes.size();
        const qsizetype header = bytes.indexOf("\n\n") + 2;
        const QString kind = damage.section(':', 0, 0), where = damage.section(':', 1);
        BackupHeader crafted = CraftedHeader(ProgramSchemaVersion());
        QString reason;
        if (kind == "cut") {
            bytes.truncate(where == "header" ? header
                           : where == "half" ? full / 2
                           : where == "1"    ? full - 1
                                             : where.toInt());
        } else if (kind == "flip") {
            const qsizetype at = where == "header"    ? bytes.indexOf("created: ") + 12
                                 : where == "length"  ? bytes.indexOf("\n\n") - 1
                                 : where == "payload" ? header + (full - header) / 2
                                                      : full - 10;
            bytes[at] = bytes[at] == '1' ? '2' : '1';
        } else if (kind == "append") {
            bytes.append('\n');
        } else if (kind == "database") {
            bytes = ReadAll(dbFile);
        } else if (kind == "format") {
            bytes.replace("QUORVAN-BACKUP 1\n", "QUORVAN-BACKUP 2\n");
        } else if (kind == "schema") {
            crafted.schemaVersion = ProgramSchemaVersion() + 1;
            QVERIFY(WriteAll(here.File("payload"), ReadAll(dbFile)));
            QVERIFY(WriteBackupFile(file, crafted, here.File("payload"), reason));
            bytes = ReadAll(file);
        } else if (kind == "payload") {
            QVERIFY(WriteAll(here.File("payload"), QByteArray(4096, 'x')));
            QVERIFY(WriteBackupFile(file, crafted, here.File("payload"), reason));
            bytes = ReadAll(file);
        }
        QFile::remove(here.File("payload"));
        QVERIFY(WriteAll(file, bytes));

        const QString expected = QString(adminText)
                                     .replace("%1", file)
                                     .replace("%2", QString::number(bytes.size()))
                                     .replace("%3", QString::number(full));
        QVERIFY(WriteIni(here.dir.path(), db));
        const AdminRun r = Admin(here.dir.path(), {"restore", "--yes", file});
        QCOMPARE(r.err, expected + "; nothing was changed\n");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());

        CRestore screen(db.Connection(), file);
        QVERIFY(!screen.Verified());
        QCOMPARE(ScreenRestoreMessage(screen.Status()), screenText + "\n数据库未作任何改动。");

        QCOMPARE(Sha256(dbFile), dbSum);
        QCOMPARE(Snapshot(db.Connection(), AllTables()), before);
        QCOMPARE(Leftovers(here.dir.path()), QStringList());
        QCOMPARE(Leftovers(QFileInfo(dbFile).absolutePath()), QStringList());
    }

    // Hostile payloads behind a valid checksum are refused before anything is
    // written; payloads of every older version the program made are restored.
    void onlyWhatTheProgramMakesIsRestored_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("sql");        // statements on lines, run on the payload; "damage" breaks a page
        QTest::addColumn<QString>("adminText");  // %1 the file; empty: restored
        QTest::addColumn<QString>("screenText");
        const int v = ProgramSchemaVersion();
        const QString done = "; nothing was restored";
        struct Case
        {
            const char* tag;
            int version;
            QString sql, admin, screen;
        };
        const std::vector<Case> cases = {
            {"trigger", v, "create trigger evil1 after insert on 员工 begin delete from 工资; end",
             "%1 holds a trigger evil1 that this program does not make" + done,
             "备份文件中含有本程序不会建立的触发器evil1。"},
            {"a guard's name on another trigger", v,
             "drop trigger \"部门_int32_insert\"\ncreate trigger \"部门_int32_insert\" before insert on 部门 begin "
             "delete from 工资; end",
             "%1 holds a trigger 部门_int32_insert that this program does not make" + done,
             "备份文件中含有本程序不会建立的触发器部门_int32_insert。"},
            {"view in place of a table", v, "drop table 部门\ncreate view 部门 as select 1 as 部门号, 'x' as 部门名",
             "%1 holds a view 部门 that this program does not make" + done, "备份文件中含有本程序不会建立的视图部门。"},
            {"extra table", v, "create table 别的 (甲 INTEGER)",
             "%1 holds a table 别的 that this program does not make" + done, "备份文件中含有本程序不会建立的表别的。"},
            {"changed column type", v,
             "drop table 部门\ncreate table 部门 (部门号 INTEGER, 部门名 INTEGER, PRIMARY KEY (部门号)) STRICT",
             "%1 holds the table 部门 with the column 部门名 of type INTEGER, not TEXT" + done,
             "备份文件中的表部门的列部门名类型为INTEGER，应为TEXT。"},
            {"missing column", v, "drop table 部门\ncreate table 部门 (部门号 INTEGER, PRIMARY KEY (部门号)) STRICT",
             "%1 holds the table 部门 without the column 部门名" + done, "备份文件中的表部门缺少列部门名。"},
            {"missing table", v, "drop table 党员", "%1 holds no table 党员" + done, "备份文件中缺少表党员。"},
            {"value beyond 32 bits", v,
             "drop trigger \"员工_int32_insert\"\ndrop trigger \"员工_int32_update\"\nupdate 员工 set 年龄=5000000000",
             "%1 holds a value that this program does not store: integer out of range" + done,
             "备份文件中含有本程序不会保存的值：integer out of range。"},  // a guard may be missing, the value not
            {"damaged page", v, "damage", "%1 is damaged: ", "备份文件中的数据库已损坏："},
            {"version 1, before versions were kept", 0, "", "", ""},
            {"version 2", 2, "", "", ""},
            {"version 3", 3, "", "", ""},
        };
        for (DbEngine engine : {DbEngine::Sqlite, DbEngine::PostgreSql})
            for (const Case& c : cases)
                QTest::addRow("%s: %s", qPrintable(TestDatabase::EngineName(engine)), c.tag)
                    << engine << c.version << c.sql << c.admin << c.screen;
    }
    void onlyWhatTheProgramMakesIsRestored()
    {
        QFETCH(DbEngine, engine);
        QFETCH(int, version);
        QFETCH(QString, sql);
        QFETCH(QString, adminText);
        QFETCH(QString, screenText);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(FillRows(db.Connection()));
        AdminFolder here;
        const QString payload = here.File("payload.db");
        QVERIFY(MakePayload(payload, version));
        if (sql == "damage") {
            QVERIFY(DamagePageOf(payload, "员工"));
        } else if (!sql.isEmpty()) {
            CDbConnection c;
            QVERIFY(c.Connect(".", payload.chopped(3), "sa", "", -1));
            for (const QString& statement : sql.split('\n'))
                QVERIFY2(c.ExecuteQuietly(statement, {}), qPrintable(c.LastError()));
        }
        TableSnapshot expected;
        if (adminText.isEmpty()) {
            CDbConnection c;
            QVERIFY(c.Connect(".", payload.chopped(3), "sa", "", -1));
            expected = Snapshot(c, TwelveTables());
        }
        const QString file = here.File("b.qbak");
        QString reason;
        QVERIFY(WriteBackupFile(file, CraftedHeader(std::max(version, 1)), payload, reason));
        QFile::remove(payload);
        const TableSnapshot before = Snapshot(db.Connection(), AllTables());
        const QStringList liveLog = LogLines(db.Connection());

        QVERIFY(WriteIni(here.dir.path(), db));
        const AdminRun r = Admin(here.dir.path(), {"restore", "--yes", file});
        CDbConnection& c = db.Connection();
        QVERIFY(c.Open(QString(), -1));
        if (adminText.isEmpty()) {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(Snapshot(c, TwelveTables()), expected);
            QCOMPARE(Versions(c), kCurrentVersions);
            QCOMPARE(LogLines(c), QStringList(liveLog) << QString::number(liveLog.size() + 1) + " 恢复 ");
            return;
        }
        QCOMPARE(r.exitCode, 1);
        const QString expectedErr = QString(adminText).replace("%1", file);
        if (adminText.endsWith(done()))
            QCOMPARE(r.err, expectedErr + "\n");
        else
            QVERIFY2(r.err.startsWith(expectedErr), qPrintable(r.err));
        QVERIFY2(r.err.endsWith("; nothing was restored\n"), qPrintable(r.err));
        QCOMPARE(Snapshot(c, AllTables()), before);
        QCOMPARE(QDir(here.dir.path()).entryList({"*before-restore*"}), QStringList());
        if (!screenText.isEmpty()) {
            CRestore screen(c, file);
            QVERIFY(!screen.Verified());
            QVERIFY2(ScreenRestoreMessage(screen.Status()).startsWith(screenText),
                     qPrintable(ScreenRestoreMessage(screen.Status())));
        }
        QCOMPARE(Leftovers(here.dir.path()), QStringList());
        if (engine == DbEngine::Sqlite) QCOMPARE(Leftovers(QFileInfo(db.SqliteFile()).absolutePath()), QStringList());
    }
    static QString done() { return QStringLiteral("; nothing was restored"); }

    // Another desk or command on the database: refused, with how many; once it is gone the restore goes on.
    void restoreRefusedWhileInUse_data() { AddEngineRows(); }
    void restoreRefusedWhileInUse()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(FillRows(db.Connection()));
        AdminFolder here;
        const QString file = here.File("b.qbak");
        QCOMPARE(WriteBackup(db.Connection(), file).status, BackupResult::Written);
        QVERIFY(ChangeRows(db.Connection()));
        const TableSnapshot before = Snapshot(db.Connection(), AllTables());
        auto desk = std::make_unique<CDbConnection>();
        desk->SetProgramSession(true);
        QVERIFY(desk->Connect(db.Host(), db.Catalog(), "postgres", "", -1, db.Provider()));

        QVERIFY(WriteIni(here.dir.path(), db));
        AdminRun r = Admin(here.dir.path(), {"restore", "--yes", file});
        QCOMPARE(r.err, "the database is in use by 1 other program(s); close them first; nothing was restored\n");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(Snapshot(db.Connection(), AllTables()), before);
        QCOMPARE(QDir(here.dir.path()).entryList({"*before-restore*"}), QStringList());
        if (engine == DbEngine::PostgreSql) {
            CRestore screen(db.Connection(), file);
            QVERIFY(screen.Verified());
            QVERIFY(!screen.Run());
            QCOMPARE(ScreenRestoreMessage(screen.Status()), "数据库正在被其他1个程序使用，请先关闭它们！");
        }
        desk.reset();
        r = Admin(here.dir.path(), {"restore", "--yes", file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
    }

    // A restore killed at its question leaves its files; the next command's start removes them.
    void killedRestoreLeavesNothingAfterTheNextStart()
    {
        BackedUpDatabase fixture;
        QUORVAN_REQUIRE_DATABASE(fixture.db);
        QVERIFY(fixture.Make());
        const QString dbFolder = QFileInfo(fixture.db.SqliteFile()).absolutePath();
        const QString sum = Sha256(fixture.db.SqliteFile());
        QVERIFY(WriteIni(fixture.here.dir.path(), fixture.db));
        QProcess p;
        p.setReadChannel(QProcess::StandardError);
        p.setWorkingDirectory(fixture.here.dir.path());
        p.start(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/quorvan-admin", {"restore", fixture.file});
        QByteArray err;
        while (!err.contains("[y/N]") && p.waitForReadyRead(30000)) err += p.readAllStandardError();
        QVERIFY2(err.contains("[y/N]"), err.constData());
        const QStringList made = Leftovers(dbFolder);
        QCOMPARE(made.size(), 2);  // the unpacked payload and the new database
        for (const QString& name : made)
            QCOMPARE(QFile::permissions(dbFolder + "/" + name) & 0x0777, QFileDevice::Permissions(0x0600));
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(Leftovers(dbFolder), made);
        const AdminRun r = Admin(fixture.here.dir.path(), {"help"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(Leftovers(dbFolder), QStringList());
        QCOMPARE(Sha256(fixture.db.SqliteFile()), sum);
    }

    // A backup of a server killed while it fills its payload leaves it; the next command's start removes it.
    void killedBackupLeavesNothingAfterTheNextStart()
    {
        TestDatabase db(DbEngine::PostgreSql);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Exec(
            "insert into 工资 (员工号, 年, 月, 基本工资) select i, 2024, 1, 5000 from generate_series(1, 300000) i"));
        AdminFolder here;
        QVERIFY(WriteIni(here.dir.path(), db));
        QProcess p;
        p.setWorkingDirectory(here.dir.path());
        p.start(qEnvironmentVariable("QUORVAN_RUN_DIR") + "/quorvan-admin", {"backup", here.File("b.qbak")});
        QVERIFY(p.waitForStarted());
        QStringList made;
        while (made.isEmpty() && p.state() == QProcess::Running) made = Leftovers(here.dir.path());
        QVERIFY2(!made.isEmpty(), "the backup ended before its payload was seen");
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(!Leftovers(here.dir.path()).isEmpty());
        QCOMPARE(Admin(here.dir.path(), {"help"}).exitCode, 0);
        QCOMPARE(Leftovers(here.dir.path()), QStringList());
        QVERIFY(!QFile::exists(here.File("b.qbak")));
    }

    // A backup written by the program before its faster path restores on both engines.
    void backupOfTheEarlierWriterRestores_data() { AddEngineRows(); }
    void backupOfTheEarlierWriterRestores()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        AdminFolder here;
        QVERIFY(WriteIni(here.dir.path(), db));
        const QString file = qEnvironmentVariable("QUORVAN_SOURCE_DIR") + "/tests/data/old-format.qbak";
        const AdminRun r = Admin(here.dir.path(), {"restore", "--yes", file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        CDbConnection& c = db.Connection();
        QVERIFY(c.Open(QString(), -1));
        const TableSnapshot restored = Snapshot(c, {"员工", "部门"});
        QCOMPARE(restored["员工"],
                 (QStringList{"I:1 | T:张伟 | T:男 | I:30 | NULL | NULL | NULL | NULL | NULL | NULL | NULL",
                              "I:2 | T:李娜 | T:女 | I:28 | NULL | NULL | NULL | NULL | NULL | NULL | NULL"}));
        QCOMPARE(restored["部门"], QStringList{"I:1 | T:人事部"});
        QCOMPARE(LogLines(c), (QStringList{"1 添加 部门", "2 恢复 "}));
    }

    // The question on stderr: only "y" or "yes" goes on; a held lock stops it before the safety copy.
    void restoreAsksFirst_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errEnd");
        const QString cancelled = "restore cancelled; nothing was changed\n";
        QTest::newRow("n") << QByteArray("n\n") << false << 1 << cancelled;
        QTest::newRow("end of input") << QByteArray() << false << 1 << cancelled;
        QTest::newRow("other word") << QByteArray("yess\n") << false << 1 << cancelled;
        QTest::newRow("YES") << QByteArray("YES\n") << false << 0 << QString();
        QTest::newRow("y, database locked")
            << QByteArray("y\n") << true << 1
            << "the database is in use; close the program on every desk and try again; nothing was changed\n";
    }
    void restoreAsksFirst()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, locked);
        QFETCH(int, exitCode);
        QFETCH(QString, errEnd);
        BackedUpDatabase fixture;
        QUORVAN_REQUIRE_DATABASE(fixture.db);
        QVERIFY(fixture.Make());
        TestDatabase& db = fixture.db;
        const AdminFolder& here = fixture.here;
        const QString& file = fixture.file;
        QVERIFY(ChangeRows(db.Connection()));
        const TableSnapshot before = Snapshot(db.Connection(), AllTables());
        const QString created = kCreated.match(QString::fromUtf8(ReadAll(file).left(200))).captured(1);
        const auto other = db.OpenSecondConnection();
        if (locked) QVERIFY(other && other->ExecuteQuietly("BEGIN IMMEDIATE", {}));

        QVERIFY(WriteIni(here.dir.path(), db));
        const AdminRun r = Admin(here.dir.path(), {"restore", file}, QString(), input, ShortLockWaitEnvironment());
        QCOMPARE(r.exitCode, exitCode);
        const QString question =
            QStringLiteral("Replace all data of %1 with the backup of %2 (2 employees, schema version %3)? "
                           "A copy of the current data is saved first. [y/N] ")
                .arg(AdminName(db), created)
                .arg(ProgramSchemaVersion());
        QCOMPARE(r.err, question + errEnd);
        if (locked) QVERIFY(other->ExecuteQuietly("ROLLBACK", {}));
        QVERIFY(db.Connection().Open(QString(), -1));
        if (exitCode == 0) {
            QCOMPARE(QDir(here.dir.path()).entryList({"*-before-restore-*.qbak"}).size(), 1);
            QVERIFY(Snapshot(db.Connection(), AllTables()) != before);
            return;
        }
        QCOMPARE(r.out, QString());
        QCOMPARE(Snapshot(db.Connection(), AllTables()), before);
        QCOMPARE(Leftovers(here.dir.path()), QStringList());
    }

    // The safety copy takes the next free name; when it cannot be written the data stays.
    void safetyCopy()
    {
        BackedUpDatabase fixture;
        QUORVAN_REQUIRE_DATABASE(fixture.db);
        QVERIFY(fixture.Make());
        TestDatabase& db = fixture.db;
        const AdminFolder& here = fixture.here;
        const QString& file = fixture.file;
        QVERIFY(ChangeRows(db.Connection()));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.dir.path()));
        {
            CRestore restore(db.Connection(), file);
            QVERIFY(restore.Verified());
            const QString name = restore.SafetyCopyPath();
            QVERIFY2(QFileInfo(name).fileName().startsWith(QFileInfo(db.Catalog()).fileName() + "-before-restore-"),
                     qPrintable(name));
            QVERIFY(WriteAll(name, "taken"));
            QVERIFY(restore.Run());
            QCOMPARE(restore.SafetyCopyPath(), name.chopped(5) + "-2.qbak");
            QCOMPARE(ReadAll(name), QByteArray("taken"));
        }
        QVERIFY(ChangeRows(db.Connection()));
        const TableSnapshot before = Snapshot(db.Connection(), AllTables());
        QVERIFY(QDir(here.dir.path()).mkdir("gone"));
        QVERIFY(QDir::setCurrent(here.File("gone")));
        {
            CRestore restore(db.Connection(), file);
            QVERIFY(restore.Verified());
            QVERIFY(QDir(here.dir.path()).rmdir("gone"));  // the working directory vanishes under the restore
            QVERIFY(!restore.Run());
            QCOMPARE(restore.Status().problem, RestoreStatus::SafetyCopy);
            QCOMPARE(AdminRestoreMessage(restore.Status(), file),
                     QStringLiteral("cannot write the safety copy %1: %2; nothing was changed")
                         .arg(restore.SafetyCopyPath(), restore.Status().reason));
            QCOMPARE(ScreenRestoreMessage(restore.Status()),
                     "无法保存当前数据的副本：" + restore.Status().reason + "\n数据库未作任何改动。");
        }
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(Snapshot(db.Connection(), AllTables()), before);
    }

    // A backup that cannot be written leaves no file and no .part.
    void backupThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("target");  // in the folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such folder") << "none/b.qbak"
                                        << "No such file or directory";
        QTest::newRow("a folder of that name") << "taken"
                                               << "Is a directory";
    }
    void backupThatCannotBeWritten()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        AdminFolder here;
        QVERIFY(QDir(here.dir.path()).mkdir("taken"));
        QVERIFY(WriteIni(here.dir.path(), db));
        const QString file = here.File(target);
        const AdminRun r = Admin(here.dir.path(), {"backup", file});
        QCOMPARE(r.err, QStringLiteral("cannot write %1: %2; no backup was written\n").arg(file, reason));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QDir(here.dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"SysSet.ini"});
        QCOMPARE(QDir(here.File("taken")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // SQLite to PostgreSQL and back: every value exactly, the source untouched, the log numbered on.
    void migrateCopiesEveryValue_data()
    {
        QTest::addColumn<int>("unused");
        QTest::newRow("native") << 0;
        QTest::newRow("sqlite-odbc") << 0;  // both ways through the ODBC drivers
    }
    void migrateCopiesEveryValue()
    {
        TestDatabase source(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(source);
        QVERIFY(FillRows(source.Connection()));
        TestDatabase server(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(server);
        const TableSnapshot original = Snapshot(source.Connection(), AllTables());
        const QString sourceFile = source.SqliteFile();
        const QString sum = Sha256(sourceFile);
        AdminFolder here;
        QVERIFY(WriteIni(here.dir.path(), source));
        QVERIFY(
            WriteSettings(here.File("T.ini"), server.Host(), server.Catalog(), server.Provider(), server.OdbcDriver()));

        const AdminRun there = Admin(here.dir.path(), {"migrate", "--to", "T.ini"});
        QCOMPARE(there.err, QString());
        QCOMPARE(there.exitCode, 0);
        // The settings file by its absolute path, though typed relative.
        QCOMPARE(there.out, MigrateReport(original, AdminName(source), AdminName(server), here.File("T.ini")));
        QCOMPARE(Sha256(sourceFile), sum);
        CDbConnection& pg = server.Connection();
        QCOMPARE(Snapshot(pg, DataTableNames()), Snapshot(source.Connection(), DataTableNames()));
        QCOMPARE(LogLines(pg), LogLines(source.Connection()) << "3 迁移 ");
        QCOMPARE(LastLogValue(pg), QStringLiteral("{\"来源\":\"SQLite %1\"}").arg(AdminName(source)));
        QVERIFY(ExecuteAndLogQuietly(pg, InsertInto("职务").sql, {NumberParam("9"), TextParam("顾问")},
                                     InsertInto("职务").audited));
        QCOMPARE(LogLines(pg).last(), "4 添加 职务");

        // Back into a new file beside the settings that name it.
        const TableSnapshot onServer = Snapshot(pg, AllTables());
        AdminFolder back;
        QVERIFY(WriteIni(back.dir.path(), server));
        QVERIFY(QDir(back.dir.path()).mkdir("copy"));
        QVERIFY(WriteSettings(back.File("copy/S.ini"), ".", "desk", ""));
        const AdminRun home = Admin(back.dir.path(), {"migrate", "--to", "copy/S.ini"});
        QCOMPARE(home.err, QString());
        QCOMPARE(home.exitCode, 0);
        QCOMPARE(home.out,
                 MigrateReport(onServer, AdminName(server), back.File("copy/desk.db"), back.File("copy/S.ini")));
        QStringList made = QDir(back.File("copy")).entryList(QDir::Files);
        made.sort();
        QCOMPARE(made, QStringList({"S.ini", "desk.db"}));  // no file of the work left
        CDbConnection desk;
        QVERIFY(desk.Connect(".", back.File("copy/desk"), "sa", "", -1));
        QCOMPARE(Snapshot(desk, DataTableNames()), Snapshot(pg, DataTableNames()));
        QCOMPARE(UpgradeDatabase(desk).status, UpgradeResult::Current);
        QCOMPARE(
            TestDatabase::SqliteClientQuery(back.File("copy/desk.db"),
                                            "select count(*) from sqlite_master where type='trigger'"),
            TestDatabase::SqliteClientQuery(sourceFile, "select count(*) from sqlite_master where type='trigger'"));

        // Migrating again into the copy is refused.
        const AdminRun again = Admin(back.dir.path(), {"migrate", "--to", "copy/S.ini"});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(
            again.err.startsWith(back.File("copy/desk.db") + " already holds tables of the program (操作用户, 员工, "),
            qPrintable(again.err));
    }

    // Each refusal leaves the source and the target as they were.
    void migrateRefusals_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("errText");  // %S the settings' path, %T the target, %F the source
        QTest::newRow("no settings file") << "missing"
                                          << "cannot read %S\n";
        QTest::newRow("the source itself") << "self"
                                           << "%S names the database to copy from\n";
        QTest::newRow("no server database") << "unreachable"
                                            << "cannot connect to %T\n";
        QTest::newRow("target holds a table")
            << "occupied"
            << "%T already holds tables of the program (员工, 部门); migrate copies into an "
               "empty database only\n";
        QTest::newRow("no source tables") << "empty source"
                                          << "%F holds no Quorvan database\n";
        QTest::newRow("a value that does not fit") << "too large"
                                                   << "copying table 员工 failed at row 2: ";
    }
    void migrateRefusals()
    {
        QFETCH(QString, problem);
        QFETCH(QString, errText);
        TestDatabase source(DbEngine::Sqlite, problem != "empty source");
        QUORVAN_REQUIRE_DATABASE(source);
        if (problem != "empty source") QVERIFY(FillRows(source.Connection()));
        TestDatabase server(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(server);
        AdminFolder here;
        QVERIFY(WriteIni(here.dir.path(), source));
        QString settings = here.File("T.ini");
        QString target = AdminName(server);
        if (problem == "missing")
            settings = here.File("none.ini");
        else if (problem == "self")
            settings = here.File("SysSet.ini");
        else if (problem == "unreachable") {
            QVERIFY(WriteSettings(settings, server.Host(), "quorvan_no_such_database", "PostgreSQL"));
            target = "database quorvan_no_such_database on " + server.Host();
        } else if (problem == "occupied") {
            QVERIFY(WriteSettings(settings, ".", "desk", ""));
            target = here.File("desk.db");
            CDbConnection desk;
            QVERIFY(WriteAll(target, {}));
            QVERIFY(desk.Connect(".", here.File("desk"), "sa", "", -1));
            QVERIFY(desk.ExecuteQuietly("create table 部门 (部门号 INTEGER)", {}));
            QVERIFY(desk.ExecuteQuietly("create table 员工 (员工号 INTEGER)", {}));
            QVERIFY(desk.ExecuteQuietly("create table 别的 (甲 INTEGER)", {}));
        } else {
            QVERIFY(WriteSettings(settings, server.Host(), server.Catalog(), "PostgreSQL"));
        }
        if (problem == "too large") {
            for (const QString& trigger :
                 TestDatabase::SqliteClientQuery(source.SqliteFile(),
                                                 "select name from sqlite_master where type='trigger'")
                     .split('\n', Qt::SkipEmptyParts))
                QVERIFY(source.Exec("drop trigger \"" + trigger + "\""));
            QVERIFY(source.Exec("update 员工 set 员工号=5000000000 where 员工号=2"));
        }
        const QString sourceFile = source.SqliteFile();
        const QString sum = Sha256(sourceFile);
        const QStringList serverTables = StoredTables(server.Connection());
        const QStringList files = QDir(here.dir.path()).entryList(QDir::Files);

        const AdminRun r = Admin(here.dir.path(), {"migrate", "--to", settings});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        const QString expected =
            QString(errText).replace("%S", settings).replace("%T", target).replace("%F", AdminName(source));
        if (problem == "too large") {
            QVERIFY2(r.err.startsWith(expected) && r.err.endsWith("; nothing was copied\n"), qPrintable(r.err));
            QVERIFY2(r.err.contains("out of range"), qPrintable(r.err));
        } else {
            QCOMPARE(r.err, expected);
        }
        QCOMPARE(Sha256(sourceFile), sum);
        QCOMPARE(StoredTables(server.Connection()), serverTables);
        QStringList after = QDir(here.dir.path()).entryList(QDir::Files);
        after.removeAll("desk.db.lock");  // a command's lock beside an embedded database it opened
        QCOMPARE(after, files);
    }

    void databaseWithoutTheTablesIsLeftAlone_data() { AddEngineRows(true); }
    void databaseWithoutTheTablesIsLeftAlone()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Connection().ExecuteQuietly("CREATE TABLE 员工 (员工号 INTEGER)", {}));
        // One table with a familiar name does not make a database of the program. The upgrade must
        // report that and not add its version table, which the next check would show.
        QCOMPARE(UpgradeDatabase(db.Connection()).status, UpgradeResult::NoSchema);
        QCOMPARE(StoredTables(db.Connection()), QStringList{"员工"});
    }
};

// Creates a QCoreApplication without a GUI, so the cases run without a display. The .moc include
// below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOperations)
#include "test_operations.moc"
