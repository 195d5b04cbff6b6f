#include "app/PasswordHash.h"
#include "data/DbRecordset.h"
#include "payroll/SalaryComputation.h"
#include "tests/support/AdminRun.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Table name -> its columns in order, as the database reports them.
QMap<QString, QStringList> Columns(CDbConnection& c)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    QMap<QString, QStringList> tables;
    if (c.Engine() == DbEngine::Sqlite) {
        rs.Open("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                "where m.type = 'table' order by m.name, p.cid");
    } else {
        rs.Open("select table_name, column_name from information_schema.columns "
                "where table_schema = 'public' order by table_name, ordinal_position");
    }
    for (; !rs.IsEOF(); rs.MoveNext()) tables[rs.GetFieldText(0)] << rs.GetFieldText(1);
    return tables;
}

QString StoredPassword(CDbConnection& c, const QString& name)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    QString value;
    if (rs.Open("select 密码 from 操作用户 where 用户名=?", {TextParam(name)}) && rs.GetRecordCount() == 1)
        rs.GetValueString(0, value);
    return value;
}

}  // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void initDemoOnTheEmbeddedDefault()
    {
        QTemporaryDir dir;  // no SysSet.ini: the defaults name Quorvan.db here
        AdminRun r = Admin(dir.path(), {"init", "--demo"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFile::exists(dir.filePath("Quorvan.db")));

        CDbConnection c;
        QVERIFY(c.Connect(".", dir.filePath("Quorvan"), "sa", "", -1));
        const auto tables = Columns(c);
        QCOMPARE(tables.keys(), (QStringList{"人员状态", "休假", "党员", "员工", "培训", "工会", "工资", "操作日志",
                                            "操作用户", "数据库版本", "考勤", "职务", "资源", "部门"}));
        QCOMPARE(tables["员工"], (QStringList{"员工号", "员工名称", "性别", "年龄", "文化程度", "毕业学校", "人员状态",
                                             "原部门", "原职位", "现部门", "现职位"}));
        QCOMPARE(tables["工资"], (QStringList{"员工号", "年", "月", "基本工资", "养老保险", "医疗保险", "失业保险",
                                             "工伤保险", "生育保险", "公积金", "工会费", "个人所得税", "税后工资"}));
        QCOMPARE(tables["资源"], (QStringList{"员工号", "使用住房", "使用时间", "保险名称", "保险金额", "医疗名称", "医疗金额"}));

        CDbRecordset rs;
        rs.SetConnection(&c);
        for (const char* table : {"部门", "人员状态", "职务", "员工", "考勤", "休假", "培训", "资源", "党员", "工会", "工资"}) {
            QVERIFY(rs.Open(QStringLiteral("select count(*) from ") + table));
            int n = 0;
            rs.GetValueInt(0, n);
            QVERIFY2(n > 0, table);
        }
        // Demo salaries are the computation's own figures for the stored attendance and leave.
        QVERIFY(rs.Open("select g.税后工资, k.迟到时间, k.加班时间, k.出差天数, v.天数 from 工资 g "
                        "join 考勤 k on k.员工号 = g.员工号 and k.年 = g.年 and k.月 = g.月 "
                        "join 休假 v on v.员工号 = g.员工号 and v.年 = g.年 and v.月 = g.月 "
                        "where g.员工号 = 1007 and g.月 = 1"));
        QCOMPARE(rs.GetRecordCount(), 1);
        int late = 0, overtime = 0, travel = 0, leave = 0;
        rs.GetValueInt(1, late);
        rs.GetValueInt(2, overtime);
        rs.GetValueInt(3, travel);
        rs.GetValueInt(4, leave);
        double net = 0;
        rs.GetValueDouble(0, net);
        QCOMPARE(net, ComputeSalary({"3333", late, overtime, travel, leave, 0}).netPay.toDouble());

        // A second init never touches an existing database.
        const qint64 size = QFileInfo(dir.filePath("Quorvan.db")).size();
        r = Admin(dir.path(), {"init"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("already exists"));
        QCOMPARE(QFileInfo(dir.filePath("Quorvan.db")).size(), size);

        r = Admin(dir.path(), {"show"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains("员工: 12 rows"));
    }

    void operatorPasswordIsStoredAsHash()
    {
        QTemporaryDir dir;
        QCOMPARE(Admin(dir.path(), {"init"}).exitCode, 0);
        AdminRun r = Admin(dir.path(), {"add-operator", "张 三"}, "s3cret pass");
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!r.out.contains("s3cret") && !r.err.contains("s3cret"));

        CDbConnection c;
        QVERIFY(c.Connect(".", dir.filePath("Quorvan"), "sa", "", -1));
        const QString stored = StoredPassword(c, "张 三");
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(!stored.contains("s3cret"));
        QVERIFY(VerifyPassword(stored, "s3cret pass"));
        QVERIFY(!VerifyPassword(stored, "s3cret pas"));

        QCOMPARE(Admin(dir.path(), {"add-operator", "张 三"}, "other").exitCode, 0);  // changes, not duplicates
        QVERIFY(VerifyPassword(StoredPassword(c, "张 三"), "other"));

        QCOMPARE(Admin(dir.path(), {"add-operator"}).exitCode, 2);
        QCOMPARE(Admin(dir.path(), {"frobnicate"}).exitCode, 2);
    }

    void initOnPostgresCreatesTheSameTables()
    {
        TestDatabase target(DbEngine::PostgreSql, /*withSchema=*/false);
        QUORVAN_REQUIRE_DATABASE(target);
        QTemporaryDir pgDir;
        QVERIFY(WriteIni(pgDir.path(), target));
        QCOMPARE(Admin(pgDir.path(), {"init", "--demo"}).exitCode, 0);
        QTemporaryDir liteDir;
        QCOMPARE(Admin(liteDir.path(), {"init"}).exitCode, 0);
        CDbConnection lite;
        QVERIFY(lite.Connect(".", liteDir.filePath("Quorvan"), "sa", "", -1));
        const auto pgTables = Columns(target.Connection());
        QCOMPARE(pgTables.size(), 14);
        QCOMPARE(pgTables, Columns(lite));
        QCOMPARE(Admin(pgDir.path(), {"show"}).out.contains("员工: 12 rows"), true);
    }

    void failedInitLeavesNothingHalfMade()
    {
        TestDatabase target(DbEngine::PostgreSql, false);
        QUORVAN_REQUIRE_DATABASE(target);
        QVERIFY(target.Exec("create table 职务 (x integer)"));  // the last table clashes
        QTemporaryDir dir;
        QVERIFY(WriteIni(dir.path(), target));
        const AdminRun r = Admin(dir.path(), {"init", "--demo"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(Columns(target.Connection()).keys(), QStringList{"职务"});
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
