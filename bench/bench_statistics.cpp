// Time of the 统计分析 screen against the sqlite3 client on the same file:
//   bench_statistics [employees] [rounds]   (default 100000 and 5)
// Builds an embedded database of the current schema (with its indexes) holding
// the employees and 12 months each of 工资, 考勤 and 休假, opens the screen
// offscreen and, in interleaved rounds, times for every entry the pick until
// table and chart are painted, and the sqlite3 client running the entry's
// statements as a whole process with its output to /dev/null. Prints per entry
// both medians, their ratio and the table's "合计" row.
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "domain/operations/Migrations.h"
#include "domain/query/Statistics.h"
#include "screens/query/StatisticsDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Build(CDbConnection& c, int employees)
{
    const QString numbers =
        QStringLiteral("with recursive n(v) as (select 0 union all select v + 1 from n where v < %1) ")
            .arg(employees - 1);
    const QString months =
        QStringLiteral("with recursive n(v) as (select 0 union all select v + 1 from n where v < %1) ")
            .arg(employees * 12 - 1);
    const QString statements[] = {
        "insert into 部门 values (1, '人事部'), (2, '技术部'), (3, '财务部'), (4, '销售部'), (5, '后勤部'), "
        "(6, '研发部'), (7, '市场部'), (8, '质检部')",
        "insert into 人员状态 values (1, '在职'), (2, '试用'), (3, '退休'), (4, '离职')",
        // Every 50th employee in a department the lookup lacks, every 97th without one.
        numbers +
            "insert into 员工 (员工号, 员工名称, 性别, 年龄, 文化程度, 人员状态, 现部门) select v + 1, '员工' || v, "
            "case v % 2 when 0 then '男' else '女' end, 18 + v % 45, "
            "case v % 5 when 0 then '本科' when 1 then '大专' when 2 then '硕士' when 3 then '高中' else NULL end, "
            "case v % 7 when 0 then '试用' when 1 then '退休' else '在职' end, "
            "case when v % 97 = 0 then NULL when v % 50 = 0 then '外派部' "
            "else (select 部门名 from 部门 where 部门号 = v % 8 + 1) end from n",
        months + "insert into 工资 select v / 12 + 1, 2026, v % 12 + 1, 5000 + v % 1000, 400.04, 100.01, 10.01, "
                 "25.25, 5.05, 750.75, 7.5, 20 + v % 300 * 0.01, 3359.78 + v % 777 * 0.01 from n",
        months + "insert into 考勤 select v / 12 + 1, 2026, v % 12 + 1, v % 3, v % 5, v % 2 from n",
        months + "insert into 休假 select v / 12 + 1, 2026, v % 12 + 1, v % 4 from n",
        numbers + "insert into 党员 select v + 1, (1990 + v % 30) || '-07-01', '' from n where v % 10 = 0",
        numbers + "insert into 工会 select v % 1000 + 1, '2025-' || (v % 12 + 1) || '-15', '活动', '' from n "
                  "where v % 10 = 0",
    };
    CDbTransaction transaction(c);
    if (!transaction.IsActive() || !CreateCurrentSchema(c)) return false;
    for (const QString& sql : statements)
        if (!c.Execute(sql, {}, 1)) return false;
    return transaction.Commit();
}

// The sqlite3 client running the statements, from its start to its end.
double ClientMs(const QString& file, const QStringList& statements)
{
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("sqlite3"), {file});
    client.write((statements.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
    client.closeWriteChannel();
    if (!client.waitForFinished(120000) || client.exitCode() != 0) std::fprintf(stderr, "sqlite3 failed\n");
    return timer.nsecsElapsed() / 1e6;
}

// The pick until the table and the chart are painted.
double ScreenMs(CStatisticsDlg& dlg, int entry)
{
    QElapsedTimer timer;
    timer.start();
    dlg.ShowEntry(entry);
    QApplication::processEvents();
    dlg.repaint();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString catalog = dir.filePath(QStringLiteral("bench"));
    CDbConnection c;
    if (!QFile(catalog + ".db").open(QIODevice::WriteOnly) || !c.Connect(".", catalog, "sa", "", -1)) return 1;
    QElapsedTimer timer;
    timer.start();
    if (!Build(c, employees)) {
        std::fprintf(stderr, "cannot build the database: %s\n", qPrintable(c.LastError()));
        return 1;
    }
    std::printf("%d employees, %d rows each in 工资, 考勤, 休假: built in %.1f s\n", employees, employees * 12,
                timer.elapsed() / 1000.0);

    CStatisticsDlg dlg(&c);
    dlg.resize(1200, 720);
    dlg.show();
    QApplication::processEvents();

    const std::vector<StatisticsEntry>& entries = StatisticsEntries();
    std::vector<std::vector<double>> screen(entries.size()), client(entries.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t e = 0; e < entries.size(); ++e) {
            // Alternate which goes first, so neither always has the warmer cache.
            const bool screenFirst = (round + static_cast<int>(e)) % 2 == 0;
            if (!screenFirst) client[e].push_back(ClientMs(catalog + ".db", entries[e].statements));
            screen[e].push_back(ScreenMs(dlg, static_cast<int>(e)));
            if (screenFirst) client[e].push_back(ClientMs(catalog + ".db", entries[e].statements));
        }
    }
    std::printf("%d rounds, medians:\n", rounds);
    for (size_t e = 0; e < entries.size(); ++e) {
        dlg.ShowEntry(static_cast<int>(e));
        const QString total = dlg.Shown() ? dlg.Shown()->Texts().back().join(u' ') : QStringLiteral("(no figures)");
        const double s = Median(screen[e]), k = Median(client[e]);
        std::printf("  screen %7.1f ms, sqlite3 %7.1f ms, ratio %.2f  %s: %s\n", s, k, s / k,
                    qPrintable(entries[e].text), qPrintable(total));
    }
    return 0;
}
