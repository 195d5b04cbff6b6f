#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbRecordset.h"
#include "data/ListFill.h"
#include "tests/support/Shots.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

const char* const kPickerStatement = "select 员工号 as myvalue,员工名称 as myname from 员工 order  by 员工号";

QStringList Titles(const CListView& list)
{
    QStringList titles;
    for (int c = 0; c < list.ColumnCount(); ++c)
        titles << list.model()->headerData(c, Qt::Horizontal).toString();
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

void SetUpPicker(CMultiColumnCombo& combo)
{
    combo.InitColumns(2, 1);
    combo.SetColumnWidths({0, 10});
    combo.CreateHeader({"ID", "DESCRIPTION"});
}

bool AddEmployees(TestDatabase& db)
{
    return db.Exec("insert into 员工 (员工号, 员工名称, 年龄, 现部门) values (1001, '  张三 ', 35, ' 人事部  ')") &&
           db.Exec("insert into 员工 (员工号, 员工名称) values (1002, '李四')") &&
           db.Exec("insert into 员工 (员工号, 员工名称, 年龄) values (1003, '王五', 28)") &&
           db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1001, 2024, 5, 1234.5)");
}

}  // namespace

class TestListFill : public QObject {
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
    void widthRule();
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

    const QString statement =
        "select e.员工名称, e.员工号, e.年龄, w.基本工资, e.现部门 from 员工 e "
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
    for (const QString& bad : {QString("select * from 没有这个表"), QString("select 员工号 from 员工 where 员工号 = ?")}) {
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
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);

    // 1003 moves up a place and is selected again.
    QVERIFY(db.Exec("delete from 员工 where 员工号 = 1002"));
    QCOMPARE(FillMultiColumnCombo(rs, combo, kPickerStatement), 2);
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.GetColumnText(0), QString("1003"));
    QCOMPARE(combo.currentText(), QString("王五"));

    // Gone: no selection afterwards.
    QVERIFY(db.Exec("delete from 员工 where 员工号 = 1003"));
    QCOMPARE(FillMultiColumnCombo(rs, combo, kPickerStatement), 1);
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(combo.GetColumnText(0).isNull());
    QCOMPARE(changed.count(), 0);  // refilling is no choice of the operator's

    // A missing alias leaves the previous texts (empty for the first record).
    QCOMPARE(FillMultiColumnCombo(rs, combo, "select 员工号 as myvalue from 员工"), 1);
    QCOMPARE(combo.RowText(0, 0), QString("1001"));
    QCOMPARE(combo.RowText(0, 1), QString());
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
    const QString statement = "select 用户名 as myvalue, 密码 as myname from 操作用户 order by 密码";

    QCOMPARE(FillMultiColumnCombo(rs, combo, statement), 2);
    QCOMPARE(combo.RowText(0, 0), QString("wang  "));  // stored as it came
    combo.SetCurSel(combo.FindRow("li", 0, 0));
    QCOMPARE(combo.currentIndex(), 1);
    // The selected key, padded as stored, is found again after a refill.
    QCOMPARE(FillMultiColumnCombo(rs, combo, statement), 2);
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.GetColumnText(0), QString("li   "));
}

void TestListFill::widthRule()
{
    QCOMPARE(ListColumnWidth("员工号"), 60);
    QCOMPARE(ListColumnWidth("Name"), 40);
    QCOMPARE(ListColumnWidth("年龄A1"), 60);
    QCOMPARE(ListColumnWidth(""), 0);
}

QTEST_MAIN(TestListFill)
#include "test_list_fill.moc"
