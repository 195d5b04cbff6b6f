#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbRecordset.h"
#include "controls/ListFill.h"
#include "data/ResultRows.h"
#include "tests/support/Shots.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <algorithm>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The aliases matter: the picker fill takes column 0 from myvalue and column 1 from myname, so a
// statement without one of them leaves that column's text unset.
const char* const kPickerStatement = "select 员工号 as myvalue,员工名称 as myname from 员工 order  by 员工号";

QStringList Titles(const CListView& list)
{
    QStringList titles;
    for (int c = 0; c < list.ColumnCount(); ++c) titles << list.model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QList<int> Widths(const CListView& list)
{
    QList<int> widths;
    for (int c = 0; c < list.ColumnCount(); ++c) widths << list.ColumnWidth(c);
    return widths;
}

QStringList Row(const CListView& list, int row)
{
    QStringList cells;
    for (int c = 0; c < list.ColumnCount(); ++c) cells << list.ItemText(row, c);
    return cells;
}

// Column 0 holds the key at width 0 and column 1 the name. The tests read the key with RowText and
// GetColumnText, while itemText and currentText give the name.
void SetUpPicker(CMultiColumnCombo& combo)
{
    combo.InitColumns(2, 1);
    combo.SetColumnWidths({0, 10});
    combo.CreateHeader({"ID", "DESCRIPTION"});
}

// Each row has its own purpose: 1001 carries blanks around name and department and has a salary
// record, 1002 has nothing but number and name, so its other cells come out as NULL, and 1003 is
// the row that tests filter out, select or delete. The chain stops at the first insert that fails
// and returns false.
bool AddEmployees(TestDatabase& db)
{
    return db.Exec("insert into 员工 (员工号, 员工名称, 年龄, 现部门) values (1001, '  张三 ', 35, ' 人事部  ')") &&
           db.Exec("insert into 员工 (员工号, 员工名称) values (1002, '李四')") &&
           db.Exec("insert into 员工 (员工号, 员工名称, 年龄) values (1003, '王五', 28)") &&
           db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1001, 2024, 5, 1234.5)");
}

}  // namespace

class TestListFill : public QObject
{
    Q_OBJECT
private slots:
    void columnsAndWidths_data() { AddEngineRows(); }
    void columnsAndWidths();
    void cellFormats_data() { AddEngineRows(); }
    void cellFormats();
    void refillAndFailure_data() { AddEngineRows(); }
    void refillAndFailure();
    void pickerReselection_data() { AddEngineRows(); }
    void pickerReselection();
    void pickerPaddedKeys_data() { AddEngineRows(); }
    void pickerPaddedKeys();
    void refillOfChangedRows_data() { AddEngineRows(); }
    void refillOfChangedRows();
    void widthRule();
    void hundredThousandRows_data() { AddEngineRows(); }
    void hundredThousandRows();
    void damagedTableKeepsTheList();
};

void TestListFill::columnsAndWidths()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    CListView list;

    // No rows: the columns are there, the list is empty, the count is 0.
    QCOMPARE(FillListView(rs, list, "select 员工号, 员工名称, 年龄 as Name from 员工"), 0);
    QCOMPARE(list.ColumnCount(), 3);
    QCOMPARE(Titles(list).mid(0, 2), QStringList({"员工号", "员工名称"}));
    QCOMPARE(Titles(list)[2].toLower(), QString("name"));  // PostgreSQL folds unquoted names
    // Widths come from the titles: three and four Chinese characters at 20 each give 60 and 80,
    // four Latin letters at 10 each give 40. The folding of Name to lower case therefore does not
    // change the result.
    QCOMPARE(Widths(list), QList<int>({60, 80, 40}));
    QCOMPARE(list.RowCount(), 0);
}

void TestListFill::cellFormats()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddEmployees(db));
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    CListView list;

    const QString statement = "select e.员工名称, e.员工号, e.年龄, w.基本工资, e.现部门 from 员工 e "
                              "left join 工资 w on w.员工号 = e.员工号 where e.员工号 < ? order by e.员工号";
    QCOMPARE(FillListView(rs, list, statement, {NumberParam("1003")}), 2);
    QCOMPARE(list.RowCount(), 2);
    // Only the first cell keeps its blanks; NULLs show as 0, 0.00 and empty text.
    QCOMPARE(Row(list, 0), QStringList({"  张三 ", "1001", "35", "1234.50", "人事部"}));
    QCOMPARE(Row(list, 1), QStringList({"李四", "1002", "0", "0.00", ""}));
    QVERIFY(rs.IsEOF());

    list.resize(460, 140);
    SaveShot(list.grab(), QString("list_%1.png").arg(TestDatabase::EngineName(engine)));
}

void TestListFill::refillAndFailure()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddEmployees(db));
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    CListView list;
    MessageRecorder boxes;

    QCOMPARE(FillListView(rs, list, "select 员工号, 员工名称, 性别, 年龄, 现部门 from 员工 order by 员工号"), 3);
    QCOMPARE(list.ColumnCount(), 5);
    QCOMPARE(FillListView(rs, list, "select 员工名称, 年龄, 员工号 from 员工 where 员工号 > 1001 order by 员工号"), 2);
    QCOMPARE(Titles(list), QStringList({"员工名称", "年龄", "员工号"}));
    QCOMPARE(Row(list, 1), QStringList({"王五", "28", "1003"}));
    QCOMPARE(list.RowCount(), 2);

    // A statement that does not open: one box, the list as it was, -1.
    for (const QString& bad :
         {QString("select * from 没有这个表"), QString("select 员工号 from 员工 where 员工号 = ?")}) {
        boxes.Clear();
        const StatementParams params = bad.contains('?') ? StatementParams{NumberParam("abc")} : StatementParams{};
        QCOMPARE(FillListView(rs, list, bad, params), -1);
        QCOMPARE(boxes.Texts(), QStringList({"记录集没有打开！"}));
        QCOMPARE(boxes.Requests().front().caption, QString("Quorvan"));
        QCOMPARE(Titles(list), QStringList({"员工名称", "年龄", "员工号"}));
        QCOMPARE(list.RowCount(), 2);
    }

    // The picker keeps its entries the same way.
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    FillMultiColumnCombo(rs, combo, kPickerStatement);
    boxes.Clear();
    QCOMPARE(FillMultiColumnCombo(rs, combo, "select 员工号 as myvalue from 没有这个表"), -1);
    QCOMPARE(boxes.Texts(), QStringList({"记录集没有打开！"}));
    QCOMPARE(combo.count(), 3);
}

void TestListFill::pickerReselection()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddEmployees(db));
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    MessageRecorder boxes;

    QCOMPARE(FillMultiColumnCombo(rs, combo, kPickerStatement), 3);
    QCOMPARE(combo.currentIndex(), -1);  // nothing was selected before
    QCOMPARE(combo.RowText(2, 0), QString("1003"));
    QCOMPARE(combo.itemText(0), QString("  张三 "));
    combo.SetCurSel(combo.FindRow("1003", 0, 0));
    // The spy is created after SetCurSel, so the zero expected further down speaks for the two
    // refills in between and not for the selection made here.
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);

    // 1003 moves up a place and is selected again.
    QVERIFY(db.Exec("delete from 员工 where 员工号 = 1002"));
    QCOMPARE(FillMultiColumnCombo(rs, combo, kPickerStatement), 2);
    // The index falls from 2 to 1 while the key stays 1003, so the fill has to look the entry up
    // by its key in column 0; restoring the old index would point past the end of the two entries.
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.GetColumnText(0), QString("1003"));
    QCOMPARE(combo.currentText(), QString("王五"));

    // Gone: no selection afterwards.
    QVERIFY(db.Exec("delete from 员工 where 员工号 = 1003"));
    QCOMPARE(FillMultiColumnCombo(rs, combo, kPickerStatement), 1);
    QCOMPARE(combo.currentIndex(), -1);
    // Asks for a null string and not just an empty one, which tells "nothing selected" apart from
    // an entry whose key is empty.
    QVERIFY(combo.GetColumnText(0).isNull());
    QCOMPARE(changed.count(), 0);  // refilling is no choice of the operator's

    // A missing alias leaves the previous texts (empty for the first record).
    QCOMPARE(FillMultiColumnCombo(rs, combo, "select 员工号 as myvalue from 员工"), 1);
    QCOMPARE(combo.RowText(0, 0), QString("1001"));
    QCOMPARE(combo.RowText(0, 1), QString());
    // A missing alias is not treated as a failure: the record is counted, its key is filled in and
    // no box appears.
    QVERIFY(boxes.Texts().isEmpty());
}

void TestListFill::pickerPaddedKeys()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(db.Exec("insert into 操作用户 (用户名, 密码) values ('wang  ', 'x')"));
    QVERIFY(db.Exec("insert into 操作用户 (用户名, 密码) values ('li   ', 'y')"));
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    // Ordering by 密码 puts wang (x) at index 0 and li (y) at index 1. The entry selected below is
    // thus not the first one, where a fallback to index 0 would look like success.
    const QString statement = "select 用户名 as myvalue, 密码 as myname from 操作用户 order by 密码";

    QCOMPARE(FillMultiColumnCombo(rs, combo, statement), 2);
    QCOMPARE(combo.RowText(0, 0), QString("wang  "));  // stored as it came
    // The search text has no blanks while the stored key is li with three behind it, so FindRow
    // must disregard trailing blanks for this to select index 1.
    combo.SetCurSel(combo.FindRow("li", 0, 0));
    QCOMPARE(combo.currentIndex(), 1);
    // The selected key, padded as stored, is found again after a refill.
    QCOMPARE(FillMultiColumnCombo(rs, combo, statement), 2);
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.GetColumnText(0), QString("li   "));
}

void TestListFill::refillOfChangedRows()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(AddEmployees(db));
    QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1002, 2024, 1, 10), (1002, 2024, 2, 20), "
                    "(1003, 2024, 1, 30)"));
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    MessageRecorder boxes;
    const QString statement = "select g.员工号, y.员工名称, g.年, g.月, g.基本工资 from 工资 g "
                              "left join 员工 y on g.员工号 = y.员工号 order by g.员工号";
    CListView list;
    QCOMPARE(FillListView(rs, list, statement), 4);

    // Each change, then the rows of its key read again: the list holds what a whole read gives, in its order,
    // and every row still leads to the stored row it shows.
    const struct
    {
        const char* change;
        qint64 key;
    } changes[] = {
        {"insert into 工资 (员工号, 年, 月, 基本工资) values (1002, 2024, 3, 40)", 1002},  // a key's rows grow
        {"insert into 工资 (员工号, 年, 月, 基本工资) values (1000, 2024, 1, 50)", 1000},  // a new first key
        {"insert into 工资 (员工号, 年, 月, 基本工资) values (1009, 2024, 1, 60)", 1009},  // a new last key
        {"update 工资 set 基本工资 = 99 where 员工号 = 1003", 1003},
        {"delete from 工资 where 员工号 = 1001", 1001},  // a key's rows go
        {"delete from 工资 where 员工号 = 1000", 1000},  // the first rows go
        {"select 1", 1005},                              // no rows for the key, none there
    };
    for (const auto& c : changes) {
        QVERIFY2(db.Exec(c.change), c.change);
        const std::optional<int> count = RefillListRows(rs, list, statement, {"g.员工号"}, {c.key});
        QCOMPARE(count, std::optional<int>(list.RowCount()));
        CListView whole;
        CDbRecordset all;
        all.SetConnection(&db.Connection());
        QCOMPARE(FillListView(all, whole, statement), list.RowCount());
        std::vector<QStringList> shown, read;
        for (int r = 0; r < list.RowCount(); ++r) {
            shown.push_back(Row(list, r));
            read.push_back(Row(whole, r));
            QCOMPARE(shown.back()[0], read.back()[0]);  // the same order of keys; a key's rows in any order
            int resultRow = -1;
            const CResultRows* rows = list.SourceResultOf(r, resultRow);
            QVERIFY(rows);
            QCOMPARE(rows->CellText(resultRow, 4), list.StoredText(r, 4));
        }
        std::sort(shown.begin(), shown.end());
        std::sort(read.begin(), read.end());
        QVERIFY2(shown == read, c.change);
    }
    QCOMPARE(Row(list, 0), QStringList({"1002", "李四", "2024", "1", "10.00"}));
    QCOMPARE(Row(list, list.RowCount() - 1), QStringList({"1009", "", "2024", "1", "60.00"}));

    // Statements whose rows of one key cannot be told apart from the rest: nothing runs, the list stays.
    const int rowsBefore = list.RowCount();
    const QString refused[] = {
        "select g.员工号, g.年 from 工资 g where g.年 = 2024 order by g.员工号",
        "select 员工号, 年 from 工资 order by 员工号, 年",  // two order columns for one key
        "select g.员工号, g.年 from 工资 g order by g.年",  // ordered otherwise
        "select 员工号, 年 from 工资 order by 员工号 desc",
        "select 员工号, count(*) from 工资 group by 员工号 order by 员工号",
        "select 员工号 from 工资 union select 员工号 from 员工 order by 员工号",
        "select g.员工号 from (select * from 工资) g order by g.员工号",
        "select 员工号 from 工资",
    };
    for (const QString& s : refused) {
        const QString column = s.contains("g.") ? "g.员工号" : "员工号";
        QVERIFY2(!RefillListRows(rs, list, s, {column}, {1002}), qPrintable(s));
    }
    QCOMPARE(list.RowCount(), rowsBefore);

    // Sorted and searched: the rows read again replace those they came from, and the sort, the search and
    // the totals line apply to them as to the rest.
    list.SetTotalColumns({"基本工资"});
    list.SortByColumn(4, Qt::DescendingOrder);
    list.SearchField()->setText("李四");
    QCOMPARE(list.TotalsLine()->text(), QStringLiteral("合计：基本工资 70.00"));
    QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1002, 2024, 4, 70)"));
    QCOMPARE(RefillListRows(rs, list, statement, {"g.员工号"}, {1002}), std::optional<int>(rowsBefore + 1));
    QCOMPARE(list.TotalRowCount(), rowsBefore + 1);
    QStringList pays;
    for (int r = 0; r < list.RowCount(); ++r) pays << list.ItemText(r, 4);
    QCOMPARE(pays, QStringList({"70.00", "40.00", "20.00", "10.00"}));
    QCOMPARE(list.TotalsLine()->text(), QStringLiteral("合计：基本工资 140.00"));
    for (int r = 0; r < list.TotalRowCount(); ++r) {
        int resultRow = -1;
        const CResultRows* rows = list.SourceResultOf(r, resultRow);
        QVERIFY(rows);
    }
    const int shown70 = list.SourceRow(0);
    int resultRow = -1;
    const CResultRows* rows70 = list.SourceResultOf(shown70, resultRow);
    QVERIFY(rows70);
    QCOMPARE(rows70->CellText(resultRow, 4), QString("70.00"));
    list.SearchField()->clear();
    list.SortByColumn(-1, Qt::AscendingOrder);

    // Rows given as texts lead to no stored rows.
    CListView texts;
    texts.InsertColumn(0, "员工号", 60);
    texts.SetRows({{"1002"}});
    QVERIFY(!RefillListRows(rs, texts, statement, {"g.员工号"}, {1002}));
    QVERIFY(boxes.Texts().isEmpty());
}

// A Chinese character counts 20 and a Latin letter or digit 10: 年龄A1 gives 2 * 20 + 2 * 10 = 60,
// the same as the three characters of 员工号. An empty title gives 0.
void TestListFill::widthRule()
{
    QCOMPARE(ListColumnWidth("员工号"), 60);
    QCOMPARE(ListColumnWidth("Name"), 40);
    QCOMPARE(ListColumnWidth("年龄A1"), 60);
    QCOMPARE(ListColumnWidth(""), 0);
}

// Rows made by the database itself: number v from 1 to count.
QString NumberedRows(DbEngine engine, int count)
{
    return engine == DbEngine::Sqlite
               ? QStringLiteral("with recursive n(v) as (select 1 union all select v + 1 from n where v < %1) ")
                     .arg(count)
               : QString();
}

QString NumbersSource(DbEngine engine, int count)
{
    return engine == DbEngine::Sqlite ? QStringLiteral("n")
                                      : QStringLiteral("generate_series(1, %1) as n(v)").arg(count);
}

void TestListFill::hundredThousandRows()
{
    QFETCH(DbEngine, engine);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    // Blanks are put around names and departments on purpose, so that the rows below show the
    // first column keeping them and a later column losing them.
    QVERIFY(db.Exec(NumberedRows(engine, 100000) +
                    "insert into 员工 (员工号, 员工名称, 现部门) select v, ' 名' || v || ' ', ' 部 ' from " +
                    NumbersSource(engine, 100000)));
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    CListView list;
    QCOMPARE(FillListView(rs, list, "select 员工名称, 员工号, 现部门 from 员工 order by 员工号"), 100000);
    QCOMPARE(list.RowCount(), 100000);
    QCOMPARE(Row(list, 0), QStringList({" 名1 ", "1", "部"}));
    QCOMPARE(Row(list, 99999), QStringList({" 名100000 ", "100000", "部"}));
    QCOMPARE(list.StoredText(99999, 2), QString(" 部 "));  // shown trimmed, stored as it is
    // Rows count from 0 to 99999, so 100000 is the first index past the end; it gives an empty
    // text.
    QCOMPARE(list.ItemText(100000, 0), QString());
    // A screen reader reads the same rows.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&list);
    // queryAccessibleInterface gives null when it has no interface for the object, so both
    // pointers are tested before the cells are read through them.
    QVERIFY(reader && reader->tableInterface());
    QCOMPARE(reader->tableInterface()->rowCount(), 100000);
    QCOMPARE(reader->tableInterface()->cellAt(99999, 0)->text(QAccessible::Name), QString(" 名100000 "));
    QCOMPARE(reader->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QString("1"));

    // The list keeps its rows while the result set goes on to other statements.
    QVERIFY(rs.Open("select 员工号 from 员工 where 员工号 = 7"));
    QCOMPARE(list.RowCount(), 100000);
    QCOMPARE(Row(list, 54321), QStringList({" 名54322 ", "54322", "部"}));

    // From the current record on, after the rows the list holds.
    QVERIFY(rs.Open("select 员工号, 员工名称 from 员工 where 员工号 <= 5 order by 员工号"));
    // Positions count from 1: of the five records, standing on the fourth leaves 4 and 5 to
    // insert, and 100000 + 2 makes the 100002 rows expected below.
    QVERIFY(rs.SetAbsolutePosition(4));
    InsertRecordRows(rs, list);
    QVERIFY(rs.IsEOF());
    QCOMPARE(list.RowCount(), 100002);
    // The list still has the three columns of the first fill. Values go in by position, so the
    // number lands under 员工名称 and the third cell, for which the statement has no column, stays
    // empty.
    QCOMPARE(Row(list, 100001), QStringList({"5", "名5", ""}));
}

// A table with one damaged page in its middle: the whole read fails, and what the
// list and the picker showed stays.
void TestListFill::damagedTableKeepsTheList()
{
    // Runs on SQLite alone because the test overwrites a page in the database file itself.
    TestDatabase db(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(db);
    // The number padded to 60 digits makes the rows long enough to spread the table over many leaf
    // pages; the test asks for more than ten below.
    QVERIFY(db.Exec(NumberedRows(DbEngine::Sqlite, 3000) +
                    "insert into 员工 (员工号, 员工名称) select v, '员工' || printf('%060d', v) from n"));
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    CListView list;
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    const QString statement = "select 员工号, 员工名称 from 员工 order by 员工号";
    QCOMPARE(FillListView(rs, list, statement), 3000);
    QCOMPARE(FillMultiColumnCombo(rs, combo, kPickerStatement), 3000);

    const QString file = db.Catalog() + ".db";
    QProcess sqlite;
    // Needs the sqlite3 command-line tool with its dbstat table. It prints one line per leaf page
    // of 员工 as page number and page size with a bar between, for example 12|4096, which is split
    // apart below.
    sqlite.start("sqlite3", {file, "select pageno, (select page_size from pragma_page_size) from dbstat "
                                   "where name = '员工' and pagetype = 'leaf' order by pageno"});
    QVERIFY(sqlite.waitForFinished());
    const QList<QByteArray> pages = sqlite.readAllStandardOutput().trimmed().split('\n');
    QVERIFY(pages.size() > 10);
    // Taking a leaf from the middle of the table leaves the first page of the file, with its
    // header and schema, untouched, so the file still opens.
    const QList<QByteArray> middle = pages[pages.size() / 2].split('|');
    const qint64 page = middle[0].toLongLong(), pageSize = middle[1].toLongLong();
    {
        // The block closes the file at its end, which writes out the buffered bytes before the
        // database reads the page again.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Page numbers start at 1: page 12 of 4096 bytes begins at 11 * 4096 = 45056.
        QVERIFY(f.seek((page - 1) * pageSize));
        f.write(QByteArray(pageSize, '\xff'));
    }
    QVERIFY(db.Connection().Open(QString(), -1));  // nothing of the file kept from before

    MessageRecorder boxes;
    QVERIFY(!rs.Open(statement));
    // The count is -1, not the number of records that could be read before the damaged page.
    QCOMPARE(rs.GetRecordCount(), -1);
    QCOMPARE(FillListView(rs, list, statement), -1);
    QCOMPARE(FillMultiColumnCombo(rs, combo, kPickerStatement), -1);
    // Two boxes for three failures: they belong to the two fills, while rs.Open called directly
    // reported its failure through its return value alone.
    QCOMPARE(boxes.Texts(), QStringList({"记录集没有打开！", "记录集没有打开！"}));
    QCOMPARE(list.RowCount(), 3000);
    // Builds the name as printf('%060d') did in the insert: 3000 in base 10, filled up with zeros
    // to 60 places.
    QCOMPARE(Row(list, 2999), QStringList({"3000", "员工" + QString("%1").arg(3000, 60, 10, QChar('0'))}));
    QCOMPARE(combo.count(), 3000);
}

QTEST_MAIN(TestListFill)
#include "test_list_fill.moc"
