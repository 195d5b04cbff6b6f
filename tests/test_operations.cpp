#include "app/LoginCheck.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "operations/Migrations.h"
#include "tests/support/AdminRun.h"
#include "tests/support/TableSnapshot.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(DbEngine)

namespace {

// 数据库版本 as "版本 说明" lines, with each 应用时间 checked for its form.
QStringList Versions(CDbConnection& c)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open("select 版本, 说明, 应用时间 from 数据库版本 order by 版本")) return {"<cannot read>"};
    QStringList rows;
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
    return c.ExecuteQuietly(c.Engine() == DbEngine::Sqlite ? "PRAGMA query_only=1"
                                                           : "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY",
                            {});
}

const QStringList kCurrentVersions{"1 基本表", "2 操作日志", "3 统计索引", "4 工资规则和专项附加扣除"};

}  // namespace

class TestOperations : public QObject {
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

        // Opened again it is current: nothing is written, so a read-only database opens too.
        const TableSnapshot upgraded = Snapshot(c, AllTables());
        QVERIFY(MakeReadOnly(c));
        QCOMPARE(UpgradeDatabase(c).status, UpgradeResult::Current);
        QCOMPARE(Snapshot(c, AllTables()), upgraded);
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
        const AdminRun r = Admin(dir.path(), {"add-operator", "新人"}, "pw");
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
        const AdminRun admin = Admin(dir.path(), {"add-operator", "新人"}, "pw");
        QCOMPARE(admin.exitCode, 1);
        QCOMPARE(admin.err, QStringLiteral("%1: schema version %2 is newer than this program's %3; use a newer quorvan-admin\n")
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
        const QStringList tables = StoredTables(c);
        const TableSnapshot before = Snapshot(c, TwelveTables());

        std::vector<MigrationStep> steps = MigrationSteps();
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

        const UpgradeResult r = UpgradeDatabase(db.Connection());
        QCOMPARE(r.status, UpgradeResult::Failed);
        QVERIFY2(r.reason.contains("locked"), qPrintable(r.reason));

        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), db));
        const AdminRun admin = Admin(dir.path(), {"add-operator", "新人"}, "pw");
        QCOMPARE(admin.exitCode, 1);
        QVERIFY2(admin.err.startsWith(AdminName(db) + QStringLiteral(": upgrade to schema version %1 failed, nothing was changed: ")
                                                          .arg(ProgramSchemaVersion())),
                 qPrintable(admin.err));
        QVERIFY(other->ExecuteQuietly("ROLLBACK", {}));
        QVERIFY(!StoredTables(db.Connection()).contains("数据库版本"));
    }

    void databaseWithoutTheTablesIsLeftAlone_data() { AddEngineRows(true); }
    void databaseWithoutTheTablesIsLeftAlone()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Connection().ExecuteQuietly("CREATE TABLE 员工 (员工号 INTEGER)", {}));
        QCOMPARE(UpgradeDatabase(db.Connection()).status, UpgradeResult::NoSchema);
        QCOMPARE(StoredTables(db.Connection()), QStringList{"员工"});
    }
};

QTEST_GUILESS_MAIN(TestOperations)
#include "test_operations.moc"
