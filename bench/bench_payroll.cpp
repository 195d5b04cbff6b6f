// The month's payroll run against the sqlite3 client on the same data:
//   bench_payroll [--rounds N] [--employees N]   (default 5 and 10000)
// Builds an embedded database of the current schema, paid under 现行规则 from
// January: the employees in eight departments, each with January's salary (the
// basic pay February carries), February's attendance and leave, a contribution
// base within the settings' floor and cap, and February's pay items (a bonus
// for every employee, an allowance for every second one, a deduction for every
// fourth and the annual bonus for every tenth). Then, in rounds that alternate which goes
// first, on fresh copies of that file:
//   store: `quorvan-admin payroll 2026-02` as a whole process, against the
//          sqlite3 client reading a prepared SQL file that inserts the same 工资
//          rows, their 工资明细 rows and their 操作日志 rows in one transaction;
//   grid:  the 月度工资 screen, offscreen, computing the month until the grid is
//          painted, against the sqlite3 client running the run's selects with
//          their output to /dev/null.
// Prints for each: program median [min–max], anchor median [min–max], ratio, rounds.
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "domain/operations/Migrations.h"
#include "screens/payroll/PayrollRunDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Spread
{
    double median, min, max;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(), values.back()};
}

void Print(const char* what, const std::vector<double>& program, const std::vector<double>& anchor)
{
    const Spread p = SpreadOf(program), a = SpreadOf(anchor);
    std::printf("%s: program %.1f ms [%.1f–%.1f], anchor %.1f ms [%.1f–%.1f], ratio %.2f, rounds %zu\n", what, p.median,
                p.min, p.max, a.median, a.min, a.max, p.median / a.median, program.size());
}

bool Build(CDbConnection& c, int employees)
{
    const QString numbers =
        QStringLiteral("with recursive n(v) as (select 0 union all select v + 1 from n where v < %1) ")
            .arg(employees - 1);
    const QString statements[] = {
        "insert into 部门 values (1, '人事部'), (2, '技术部'), (3, '财务部'), (4, '销售部'), (5, '后勤部'), "
        "(6, '研发部'), (7, '市场部'), (8, '质检部')",
        "insert into 人员状态 values (1, '在职'), (2, '试用')",
        numbers +
            "insert into 员工 (员工号, 员工名称, 性别, 年龄, 人员状态, 现部门, 现职位) select v + 1, '员工' || v, "
            "'男', 30, '在职', (select 部门名 from 部门 where 部门号 = v % 8 + 1), '职员' from n",
        numbers + "insert into 工资 select v + 1, 2026, 1, 5000 + v % 1000, 400, 100, 10, 25, 5, 750, 7.5, 275, 3427.5 "
                  "from n",
        numbers + "insert into 考勤 select v + 1, 2026, 2, v % 3, v % 5, v % 2 from n",
        numbers + "insert into 休假 select v + 1, 2026, 1, v % 12 from n",
        numbers + "insert into 休假 select v + 1, 2026, 2, 1 from n where v % 3 = 0",
        "insert into 工资规则 values (2026, 1, '现行规则')",
        "insert into 缴费参数 values (2026, 1, 8, 3000, 30000, 2, 3000, 30000, 0.5, 3000, 30000, 0, null, null, 0, "
        "null, null, 12, 2000, 30000, 0.15)",
        numbers + "insert into 缴费基数 select v + 1, 2026, 1, 4000 + v % 5000, 4000 + v % 5000 from n",
        numbers + "insert into 工资加减项 select v + 1, 2026, 2, '绩效奖金', 500 + v % 700 from n",
        numbers + "insert into 工资加减项 select v + 1, 2026, 2, '岗位津贴', 300 from n where v % 2 = 0",
        numbers + "insert into 工资加减项 select v + 1, 2026, 2, '其他扣款', 50 from n where v % 4 = 0",
        numbers + "insert into 工资加减项 select v + 1, 2026, 2, '全年一次性奖金', 20000 + v from n where v % 10 = 0",
    };
    CDbTransaction transaction(c);
    if (!transaction.IsActive() || !CreateCurrentSchema(c)) return false;
    for (const QString& sql : statements)
        if (!c.Execute(sql, {}, 1)) return false;
    return transaction.Commit();
}

// A fresh working folder holding a copy of the database and its settings.
bool FreshCopy(const QString& base, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile ini(folder + "/SysSet.ini");
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write("[Server]\nhost=.\ndatabase=Quorvan\n");
    ini.close();
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return QFile::copy(base, folder + "/Quorvan.db");
}

double RunMs(const QString& program, const QStringList& args, const QByteArray& input = {}, QString* out = nullptr)
{
    QProcess p;
    if (!out) p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    const double ms = timer.nsecsElapsed() / 1e6;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return ms;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 5, employees = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (qstrcmp(argv[i], "--employees") == 0)
            employees = std::max(1, std::atoi(argv[i + 1]));
    }
    const QString admin = QCoreApplication::applicationDirPath() + "/../run/quorvan-admin";
    if (!QFile::exists(admin)) {
        std::fprintf(stderr, "no %s: build quorvan-admin first\n", qPrintable(admin));
        return 1;
    }

    QTemporaryDir dir;
    const QString base = dir.filePath("base.db");
    {
        CDbConnection c;
        if (!QFile(base).open(QIODevice::WriteOnly) || !c.Connect(".", dir.filePath("base"), "sa", "", -1) ||
            !Build(c, employees)) {
            std::fprintf(stderr, "cannot build the database: %s\n", qPrintable(c.LastError()));
            return 1;
        }
    }

    // The anchor's SQL: what one run stores, as inserts, in one transaction.
    const QString reference = dir.filePath("reference");
    if (!FreshCopy(base, reference)) return 1;
    RunMs(admin, {"--workdir", reference, "payroll", "2026-02"});
    QString dump;
    RunMs("sqlite3", {reference + "/Quorvan.db"},
          ".mode insert 工资\nselect * from 工资 where 年 = 2026 and 月 = 2;\n"
          ".mode insert 工资明细\nselect * from 工资明细;\n"
          ".mode insert 工资明细项目\nselect * from 工资明细项目;\n"
          ".mode insert 操作日志\nselect * from 操作日志;\n",
          &dump);
    const QByteArray prepared = "begin immediate;\n" + dump.toUtf8() + "commit;\n";
    std::printf("%d employees; the prepared SQL file holds %lld statements (%.1f MB)\n", employees,
                static_cast<long long>(prepared.count(";\n")) - 2, prepared.size() / 1e6);

    const QString program = dir.filePath("program"), anchor = dir.filePath("anchor");
    std::vector<double> storeProgram, storeAnchor, gridProgram, gridAnchor;
    const QByteArray selects =
        "select 员工号, 员工名称, 现部门, 现职位 from 员工 order by 员工号;\n"
        "select 员工号, 迟到时间, 加班时间, 出差天数 from 考勤 where 年=2026 and 月=2;\n"
        "select 员工号, sum(天数) from 休假 where 年=2026 and 月=2 group by 员工号;\n"
        "select 员工号, sum(天数) from 休假 where 年=2026 and 月>=1 and 月<=1 group by 员工号;\n"
        "select g.员工号, g.基本工资 from 工资 g join (select 员工号, max(年*100+月) as k from "
        "工资 where 年*100+月<202602 "
        "and 月>=1 and 月<=12 group by 员工号) m on g.员工号=m.员工号 and g.年*100+g.月=m.k;\n"
        "select 员工号, 基本工资 from 工资 where 年=2026 and 月=2;\n"
        "select 起始年, 起始月, 规则 from 工资规则 order by 起始年, 起始月;\n"
        "select 员工号, 月, 养老保险, 医疗保险, 失业保险, 工伤保险, 生育保险, 公积金, 工会费, "
        "个人所得税, 税后工资 from 工资 where 年=2026 and 月>=1 and 月<2 order by 员工号, 月;\n"
        "select * from 专项附加扣除 where 年=2026 and 月>=1 and 月<=2;\n"
        "select * from 缴费参数 where 起始年<2026 or (起始年=2026 and 起始月<=2) order by 起始年 "
        "desc, 起始月 desc;\n"
        "select 员工号, 社保基数, 公积金基数 from 缴费基数 where 起始年<2026 or (起始年=2026 and "
        "起始月<=2) order by 员工号, 起始年, 起始月;\n"
        "select e.员工号, e.项目, i.类型, i.计税, i.种类, e.金额 from 工资加减项 e join 工资项目 i "
        "on i.名称=e.项目 where e.年=2026 and e.月=2 order by e.员工号, i.序号, e.项目;\n"
        "select 员工号, 计税方式 from 年终奖计税 where 年=2026;\n"
        "select 员工号, 月, 类别, 金额 from 工资明细项目 where 年=2026 and 月>=1 and 月<2;\n";

    CDbConnection screenDb;
    if (!screenDb.Connect(".", dir.filePath("base"), "sa", "", -1)) return 1;
    CPayrollRunDlg dlg(&screenDb);
    dlg.resize(1200, 800);
    dlg.show();
    QApplication::processEvents();
    dlg.Control<QLineEdit>(CPayrollRunDlg::kYearBox)->setText("2026");
    dlg.Control<QLineEdit>(CPayrollRunDlg::kMonthBox)->setText("2");

    for (int round = 0; round < rounds; ++round) {
        if (!FreshCopy(base, program) || !FreshCopy(base, anchor)) return 1;
        const auto runProgram = [&] {
            storeProgram.push_back(RunMs(admin, {"--workdir", program, "payroll", "2026-02"}));
        };
        const auto runAnchor = [&] { storeAnchor.push_back(RunMs("sqlite3", {anchor + "/Quorvan.db"}, prepared)); };
        const auto fillGrid = [&] {
            QElapsedTimer timer;
            timer.start();
            dlg.Control<QPushButton>(CPayrollRunDlg::kComputeButton)->click();
            QApplication::processEvents();
            dlg.repaint();
            gridProgram.push_back(timer.nsecsElapsed() / 1e6);
        };
        const auto selectRows = [&] { gridAnchor.push_back(RunMs("sqlite3", {base}, selects)); };
        // Alternate which goes first, so neither always has the warmer cache.
        if (round % 2 == 0)
            runProgram(), runAnchor(), fillGrid(), selectRows();
        else
            runAnchor(), runProgram(), selectRows(), fillGrid();
    }
    QString check;
    RunMs(
        "sqlite3", {program + "/Quorvan.db"},
        "select count(*), (select count(*) from 工资明细), (select count(*) from 工资明细项目), (select count(*) from "
        "操作日志) from 工资 where 月 = 2;\n",
        &check);
    std::printf("stored by the last program round (工资, 工资明细, 工资明细项目, 操作日志): %s", qPrintable(check));
    std::printf("grid rows: %d\n", dlg.Model().rowCount());
    Print("store", storeProgram, storeAnchor);
    Print("grid fill", gridProgram, gridAnchor);
    return 0;
}
