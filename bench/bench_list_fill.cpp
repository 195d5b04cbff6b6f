// Time and memory of filling the salary list from the embedded database:
//   bench_list_fill [rows]   (default 100000; 14 columns)
// Prints the time of the statement with its copy to the client alone, of the
// whole fill (statement, copy, list model) and of the first paint, and the
// process's peak memory.
#include "bench/BenchDatabase.h"
#include "controls/ListView.h"
#include "data/DbRecordset.h"
#include "controls/ListFill.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    CDbConnection c;
    if (!OpenBenchDatabase(dir, c)) return 1;
    const QString numbers = QStringLiteral("with recursive n(value) as (select 0 union all select value + 1 from n "
                                           "where value < %1) ");
    c.Execute(numbers.arg(999) + "insert into 员工 (员工号, 员工名称) select value + 1, '员工' || value from n", {}, 1);
    // One salary row per employee and month, distinct by construction.
    c.Execute(numbers.arg(rows - 1) +
                  "insert into 工资 select value % 1000 + 1, 2000 + value / 12000, value / 1000 % 12 + 1, "
                  "5000.5, 400.04, 100.01, 10.001, 25.0025, 5.0005, 750.075, 7.50075, 320.5, 3359.785 from n",
              {}, 1);

    CDbRecordset rs;
    rs.SetConnection(&c);
    CListView list;
    list.resize(1000, 600);
    const QString statement =
        "select y.员工号,y.员工名称,g.年,g.月,g.基本工资, g.养老保险, g.医疗保险, g.失业保险, g.工伤保险, g.生育保险, "
        "g.公积金, g.工会费, g.个人所得税,g.税后工资 from 工资 g left join 员工 y on g.员工号=y.员工号 order by "
        "g.员工号";
    QElapsedTimer timer;
    timer.start();
    rs.Open(statement);
    const qint64 openMs = timer.elapsed();
    rs.Close();
    timer.restart();
    const int filled = FillListView(rs, list, statement);
    const qint64 fillMs = timer.elapsed();
    timer.restart();
    list.show();
    list.grab();
    const qint64 paintMs = timer.elapsed();

    // What the operator asks of the filled list: a sort by a number, by a
    // Chinese text (collation keys), a search over every column, and a refill
    // that keeps sort and search.
    timer.restart();
    list.SortByColumn(13, Qt::DescendingOrder);
    const qint64 numberSortMs = timer.elapsed();
    timer.restart();
    list.SortByColumn(1, Qt::AscendingOrder);
    const qint64 textSortMs = timer.elapsed();
    timer.restart();
    // A list this long searches once the typing pauses (300 ms), counted here.
    const int before = list.RowCount();
    list.SearchField()->setText(QStringLiteral("员工99"));
    while (list.RowCount() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 searchMs = timer.elapsed();
    const int shown = list.RowCount();
    timer.restart();
    FillListView(rs, list, statement);
    const qint64 refillMs = timer.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d x %d columns: statement and copy %lld ms, whole fill %lld ms, first paint %lld ms, peak "
                "memory %ld MB\n",
                filled, list.ColumnCount(), static_cast<long long>(openMs), static_cast<long long>(fillMs),
                static_cast<long long>(paintMs), usage.ru_maxrss / 1024);
    std::printf("sort by a number %lld ms, by a name %lld ms, search %lld ms with the pause (%d rows shown), refill "
                "sorted and searched %lld ms\n",
                static_cast<long long>(numberSortMs), static_cast<long long>(textSortMs),
                static_cast<long long>(searchMs), shown, static_cast<long long>(refillMs));
    return 0;
}
