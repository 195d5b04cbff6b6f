#include "controls/IconButton.h"
#include "controls/IconResources.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "tests/support/Shots.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QDir>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A picker set up as every screen sets it up.
void SetUpPicker(CMultiColumnCombo& combo)
{
    // Two columns, of which column 1 is the one shown in the box. The key in column 0 gets width
    // 0, so the operator sees descriptions while the program looks rows up by key.
    combo.InitColumns(2, 1);
    combo.SetColumnWidths({0, 10});
    combo.CreateHeader({"ID", "DESCRIPTION"});
}

// Entry i of each column list belongs to item i, and the box shows column 1.
void VerifyInvariant(const CMultiColumnCombo& combo, const QStringList& keys, const QStringList& names)
{
    // A failed QCOMPARE returns from this helper only; the test is marked as failed, but its
    // caller carries on. The count is checked first so that the loop stays within the picker's
    // rows.
    QCOMPARE(combo.count(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(combo.RowText(i, 0), keys[i]);
        QCOMPARE(combo.RowText(i, 1), names[i]);
        QCOMPARE(combo.itemText(i), names[i]);
    }
}

void SendEnter(QWidget& w, QPointF at)
{
    QEnterEvent enter(at, w.mapToGlobal(at), w.mapToGlobal(at));
    QApplication::sendEvent(&w, &enter);
}

// Sent directly to the widget, so a point outside its rectangle arrives too, as it does while a
// button is held. The changed button is NoButton, as Qt has it for moves; the buttons held go in
// separately.
void SendMove(QWidget& w, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// count rows whose cells name their place, made when asked for.
class NumberedRows : public CListRows
{
public:
    explicit NumberedRows(int count) : m_count(count) {}
    int RowCount() const override { return m_count; }
    QString Text(int row, int column) const override { return QStringLiteral("%1/%2").arg(row).arg(column); }

private:
    int m_count;
};

}  // namespace

class TestControls : public QObject
{
    Q_OBJECT
private slots:
    void findRow_data();
    void findRow();
    void rowsKeepStepWithItems();
    void columnTextAndSelection();
    void iconResources();
    void iconButtonDrawing();
    void iconButtonHotTracking();
    void iconButtonMnemonic();
    void listClicksAndSelection();
    void listColumnsAndLargeFill();
    void listModelKeepsTheModelContract();
    void listColumnInsertedOverRows();
    void listSortsByHeader_data();
    void listSortsByHeader();
    void listSearchCopyAndSelection();
    void pickerShowsKeysAndFilters();
};

void TestControls::findRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    // Stored keys: "  1001 ", "1002", "Abc", "\t1003\r\n", "1002".
    QTest::newRow("padded key found bare") << "1001" << 0 << 0 << 0;
    QTest::newRow("tab and line ends trimmed") << "1003" << 0 << 0 << 3;
    QTest::newRow("first of two from 0") << "1002" << 0 << 0 << 1;
    // The start index itself is searched: from 2 the search passes the first "1002" at 1 and finds
    // the one at 4.
    QTest::newRow("later one from start 2") << "1002" << 0 << 2 << 4;
    // Trimming applies to the stored key alone. " 1001" is compared with "1001" and differs,
    // although the stored text has blanks as well.
    QTest::newRow("searched text not trimmed") << " 1001" << 0 << 0 << -1;
    QTest::newRow("case differs") << "abc" << 0 << 0 << -1;
    QTest::newRow("missing key") << "9999" << 0 << 0 << -1;
    // Five rows have indexes 0 to 4, so nothing is left to search from 5, and the search does not
    // wrap round to the match at 1.
    QTest::newRow("start at count") << "1002" << 0 << 5 << -1;
    QTest::newRow("start beyond count") << "1001" << 0 << 50 << -1;
    QTest::newRow("name column") << "李四" << 1 << 0 << 1;
    QTest::newRow("column out of range") << "1001" << 2 << 0 << -1;
}

void TestControls::findRow()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, start);
    QFETCH(int, expected);
    // The function runs once for each data row, so every search starts from a freshly filled
    // picker.
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    combo.AddRow({"  1001 ", "张三"});
    combo.AddRow({"1002", "李四"});
    combo.AddRow({"Abc", "王五"});
    combo.AddRow({"\t1003\r\n", "赵六"});
    combo.AddRow({"1002", "钱七"});
    QCOMPARE(combo.FindRow(text, column, start), expected);
}

void TestControls::rowsKeepStepWithItems()
{
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    QVERIFY(!combo.isEditable());

    // "全部" at the head of an empty picker, then entries in the order added.
    QCOMPARE(combo.InsertRow(0, {"", "全部"}), 0);
    QCOMPARE(combo.AddRow({"1001", "张三"}), 1);
    QCOMPARE(combo.AddRow({"1003", "王五"}), 2);
    QCOMPARE(combo.AddRow({"1002", "李四"}), 3);
    VerifyInvariant(combo, {"", "1001", "1003", "1002"}, {"全部", "张三", "王五", "李四"});

    // Bounded indexes: below 0 is the head, past the end appends; a middle one goes before.
    QCOMPARE(combo.InsertRow(-5, {"0", "头"}), 0);
    QCOMPARE(combo.InsertRow(99, {"9", "尾"}), 5);
    QCOMPARE(combo.InsertRow(2, {"5", "中"}), 2);
    VerifyInvariant(combo, {"0", "", "5", "1001", "1003", "1002", "9"},
                    {"头", "全部", "中", "张三", "王五", "李四", "尾"});

    // Adding never selects by itself: a fresh picker has no choice.
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(combo.GetColumnText(0).isNull());

    // Resetting with a row selected must drop the selection along with the rows, and the first row
    // added afterwards must again stay unselected.
    combo.SetCurSel(3);
    combo.ResetRows();
    VerifyInvariant(combo, {}, {});
    QVERIFY(combo.GetColumnText(0).isNull());
    QCOMPARE(combo.AddRow({"1", "一"}), 0);
    QCOMPARE(combo.currentIndex(), -1);
}

void TestControls::columnTextAndSelection()
{
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    QCOMPARE(combo.ColumnWidth(0), 0u);
    QCOMPARE(combo.ColumnWidth(1), 10u);
    combo.AddRow({"1001", "张三"});
    combo.AddRow({"", "空键"});
    combo.AddRow({"1003", "王五"});
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);

    // A null string means "no row selected" or "no such column". Callers must test isNull() and
    // not isEmpty(), because a selected row may have an empty key.
    QVERIFY(combo.GetColumnText(0).isNull());
    combo.SetCurSel(combo.FindRow("1003", 0, 0));
    QCOMPARE(combo.currentText(), QString("王五"));
    QCOMPARE(combo.GetColumnText(0), QString("1003"));
    QCOMPARE(combo.GetColumnText(1), QString("王五"));
    QVERIFY(combo.GetColumnText(2).isNull());

    // An empty key is an entry's text, not "nothing selected".
    combo.SetCurSel(1);
    QVERIFY(!combo.GetColumnText(0).isNull());
    QCOMPARE(combo.GetColumnText(0), QString());

    // FindRow gives -1 for a key that is not there, and SetCurSel takes -1 as "select nothing".
    // The two can therefore be chained without a check, and an earlier choice does not linger.
    combo.SetCurSel(combo.FindRow("4711", 0, 0));
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(combo.GetColumnText(1).isNull());
    // Selecting by key is the program's doing, not the operator's: no signal.
    QCOMPARE(changed.count(), 0);
}

void TestControls::iconResources()
{
    for (int id : {128, 158, 159, 160, 161, 162, 163, 164, 191}) {
        const QIcon icon = LoadIconResource(id);
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(id)));
        // QIcon may return a smaller pixmap than was asked for, so the exact size also shows that
        // the icon can fill 32 by 32.
        QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
        QCOMPARE(LoadIconPixmap(id, QSize(20, 20)).size(), QSize(20, 20));
    }
    // An unknown number gives a null icon, not a placeholder, so a caller can tell that there is
    // nothing to draw.
    QVERIFY(LoadIconResource(999).isNull());
    QVERIFY(LoadIconPixmap(0, QSize(32, 32)).isNull());
}

void TestControls::iconButtonDrawing()
{
    QWidget panel;
    panel.resize(400, 60);
    CIconButton add("添加(&A)", &panel);
    add.setGeometry(10, 10, 120, 40);
    QVERIFY(add.SetButtonIcons(163, 0, 32, 32));
    CIconButton plain("退出(&Q)", &panel);
    plain.setGeometry(140, 10, 120, 40);
    QVERIFY(!plain.SetButtonIcons(4711, 0, 32, 32));  // unknown icon: caption only
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    const QColor face = add.palette().color(QPalette::Button);
    const QColor light = add.palette().color(QPalette::Light);
    const QColor dark = add.palette().color(QPalette::Dark);
    const QImage normal = add.grab().toImage();
    SaveShot(normal, "button_normal.png");
    QCOMPARE(normal.size(), QSize(120, 40));
    // Flat: no edge; the plus sign's centre is 3 + 16 pixels in, at half height.
    QCOMPARE(normal.pixelColor(0, 0).rgb(), face.rgb());
    QVERIFY(normal.pixelColor(3 + 16, 20).rgb() != face.rgb());
    QCOMPARE(normal.pixelColor(1, 20).rgb(), face.rgb());

    add.setDown(true);
    const QImage pressed = add.grab().toImage();
    SaveShot(pressed, "button_pressed.png");
    QCOMPARE(pressed.pixelColor(0, 0).rgb(), dark.rgb());      // sunken: dark top-left
    QCOMPARE(pressed.pixelColor(119, 39).rgb(), light.rgb());  // light bottom-right
    add.setDown(false);

    add.setFocus();
    QCOMPARE(add.grab().toImage(), normal);  // focus draws nothing of its own

    add.setEnabled(false);
    const QImage disabled = add.grab().toImage();
    SaveShot(disabled, "button_disabled.png");
    QVERIFY(disabled != normal);
    SaveShot(plain.grab(), "button_no_icon.png");
}

void TestControls::iconButtonHotTracking()
{
    QWidget panel;
    panel.resize(200, 60);
    CIconButton button("确定(&O)", &panel);
    button.setGeometry(10, 10, 120, 40);
    button.SetButtonIcons(159, 0, 32, 32);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QColor light = button.palette().color(QPalette::Light);

    SendEnter(button, QPointF(20, 20));
    QVERIFY(button.IsHot());
    const QImage hot = button.grab().toImage();
    SaveShot(hot, "button_hot.png");
    // The raised edge is the pressed one reversed: light at the top left, dark at (119, 39), the
    // last pixel of a 120 by 40 button.
    QCOMPARE(hot.pixelColor(0, 0).rgb(), light.rgb());  // raised edge
    QCOMPARE(hot.pixelColor(119, 39).rgb(), button.palette().color(QPalette::Dark).rgb());

    // Leaving the rectangle (seen as a move outside while held) drops the edge.
    SendMove(button, QPoint(150, 20), Qt::LeftButton);
    QVERIFY(!button.IsHot());
    // Moving back in with the left button held does not make it hot.
    SendMove(button, QPoint(20, 20), Qt::LeftButton);
    QVERIFY(!button.IsHot());
    // One pixel further and with no button held, the move makes it hot again. It was the held
    // button, not the position, that prevented it before.
    SendMove(button, QPoint(21, 20), Qt::NoButton);
    QVERIFY(button.IsHot());

    // Losing the focus drops the edge even though the pointer is still inside. The next move makes
    // the button hot again, so that the leave event has something to clear.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&button, &out);
    QVERIFY(!button.IsHot());
    SendMove(button, QPoint(22, 20), Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.IsHot());
}

void TestControls::iconButtonMnemonic()
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* add = new CIconButton("添加(&A)");
    auto* del = new CIconButton("删除(&D)");
    layout->addWidget(add);
    layout->addWidget(del);
    panel.show();
    panel.activateWindow();
    // Qt fires shortcuts only in the active window, so merely being exposed is not enough here.
    // The key goes to the panel, which shows that the button needs no focus of its own.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QSignalSpy addClicked(add, &QPushButton::clicked);
    QSignalSpy delClicked(del, &QPushButton::clicked);
    QTest::keyClick(&panel, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(delClicked.count(), 1);  // a shortcut clicks the button animated, a moment later
    QCOMPARE(addClicked.count(), 0);
}

void TestControls::listClicksAndSelection()
{
    CListView list;
    list.resize(300, 200);
    list.InsertColumn(0, "员工号", 60);
    list.InsertColumn(1, "员工名称", 80);
    list.SetRows({{"1001", "张三"}, {"1002", "李四"}});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &CListView::listClicked);

    // The click falls in column 1 of row 1, yet the whole row must be selected, whichever cell is
    // hit.
    const QRect second = list.visualRect(list.model()->index(1, 1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(list.SelectedRow(), 1);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(list.selectionModel()->isRowSelected(1, {}));  // the whole row

    // Below the last row: a click, and no row selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, second.bottom() + 40));
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(list.SelectedRow(), -1);

    list.SelectRow(0);
    QCOMPARE(list.SelectedRow(), 0);
    // A row number out of range clears the selection. Row 0 was selected just before, so -1 cannot
    // be left over from earlier.
    list.SelectRow(7);
    QCOMPARE(list.SelectedRow(), -1);
    QVERIFY(!list.model()->flags(list.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    QCOMPARE(list.model()->data(list.model()->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignLeft | Qt::AlignVCenter);
}

// Qt's model tester watches every change of the list's model, over a large
// source and an empty one, columns inserted over rows, and clearing.
void TestControls::listModelKeepsTheModelContract()
{
    CListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.AppendRows(std::make_shared<NumberedRows>(0));
    QCOMPARE(model.rowCount(), 0);
    for (int c = 0; c < 3; ++c) model.InsertColumn(c, QStringLiteral("C%1").arg(c));
    model.AppendRows(std::make_shared<NumberedRows>(0));
    QCOMPARE(model.rowCount(), 0);
    model.AppendRows(std::make_shared<NumberedRows>(20000));
    model.AppendRows({{"a", "b"}});
    QCOMPARE(model.rowCount(), 20001);
    QCOMPARE(model.data(model.index(19999, 2)).toString(), QStringLiteral("19999/2"));
    model.InsertColumn(1, QStringLiteral("new"));
    QCOMPARE(model.data(model.index(19999, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(19999, 3)).toString(), QStringLiteral("19999/2"));
    model.SetRows({});
    QCOMPARE(model.rowCount(), 0);
    model.ClearAll();
    QCOMPARE(model.columnCount(), 0);
}

void TestControls::listColumnsAndLargeFill()
{
    CListView list;
    list.resize(600, 300);
    for (int c = 0; c < 14; ++c) list.InsertColumn(c, QString("C%1").arg(c), 40);
    QCOMPARE(list.ColumnCount(), 14);
    list.SetColumnWidth(3, 75);
    QCOMPARE(list.ColumnWidth(3), 75);
    QCOMPARE(list.ColumnWidth(4), 40);

    std::vector<QStringList> rows;
    rows.reserve(100000);
    for (int r = 0; r < 100000; ++r) {
        QStringList row;
        // Each cell has its own number, because the column part stays below 100: row 99999, column
        // 13 holds 9999913. A cell fetched from the wrong place would show.
        for (int c = 0; c < 14; ++c) row << QString::number(r * 100 + c);
        rows.push_back(std::move(row));
    }
    // Must be attached before the fill. A signal for each of 100000 rows would make the view do
    // its work over and over, so the model has to announce the fill as one reset.
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    list.SetRows(std::move(rows));
    QCOMPARE(inserted.count(), 0);  // one reset, no per-row signals
    QCOMPARE(list.RowCount(), 100000);
    QCOMPARE(list.ItemText(99999, 13), QString::number(99999 * 100 + 13));
    QCOMPARE(list.ItemText(100000, 0), QString());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(99999);
    QCOMPARE(list.SelectedRow(), 99999);

    // A short row shows empty cells; clearing removes rows and columns.
    list.SetRows({{"only"}});
    QCOMPARE(list.ItemText(0, 5), QString());

    list.ClearAll();
    QCOMPARE(list.ColumnCount(), 0);
    QCOMPARE(list.RowCount(), 0);
}

// A column inserted while rows are listed is empty in them, and their later cells move right.
void TestControls::listColumnInsertedOverRows()
{
    CListView list;
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, QString("C%1").arg(c), 40);
    list.SetRows({{"a", "b", "c"}, {"x"}});
    // The cells already listed shift at this moment: a, b, c becomes a, "", b, c, while the short
    // row x just gains empty cells.
    list.InsertColumn(1, "new", 40);
    list.AppendRows(std::vector<QStringList>{{"p", "q", "r", "s"}});
    // Inserting at the front moves all three rows. The appended p, q, r, s was filled when the
    // list already had four columns, so it shifts once and has no gap in its middle.
    list.InsertColumn(0, "first", 40);
    auto row = [&list](int r) {
        QStringList cells;
        for (int c = 0; c < list.ColumnCount(); ++c) cells << list.ItemText(r, c);
        return cells;
    };
    QCOMPARE(row(0), QStringList({"", "a", "", "b", "c"}));
    QCOMPARE(row(1), QStringList({"", "x", "", "", ""}));
    QCOMPARE(row(2), QStringList({"", "p", "q", "r", "s"}));
}

namespace {

QStringList Column(const CListView& list, int column)
{
    QStringList texts;
    for (int r = 0; r < list.RowCount(); ++r) texts << list.ItemText(r, column);
    return texts;
}

void ClickHeader(CListView& list, int column)
{
    QHeaderView* header = list.horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
}

}  // namespace

// A header click sorts by that column, a second reverses it: numbers as numbers,
// dates as dates, Chinese by pinyin, empty cells first.
void TestControls::listSortsByHeader_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("ascending");
    QTest::newRow("numbers") << QStringList{"10", "9", "", "100", "-2.5"} << QStringList{"", "-2.5", "9", "10", "100"};
    QTest::newRow("money") << QStringList{"1200.00", "350.50", "99.99"} << QStringList{"99.99", "350.50", "1200.00"};
    QTest::newRow("dates") << QStringList{"2026-03-01", "2025-12-31", "2026-1-5", "2026/2/1"}
                           << QStringList{"2025-12-31", "2026-1-5", "2026/2/1", "2026-03-01"};
    QTest::newRow("date and time") << QStringList{"2026-01-02 08:00:00", "2026-01-01 23:59:59"}
                                   << QStringList{"2026-01-01 23:59:59", "2026-01-02 08:00:00"};
    QTest::newRow("pinyin") << QStringList{"张三", "李四", "王五", "陈强", "安娜"}
                            << QStringList{"安娜", "陈强", "李四", "王五", "张三"};
    QTest::newRow("mixed is text") << QStringList{"10", "9", "abc"} << QStringList{"10", "9", "abc"};
}

void TestControls::listSortsByHeader()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, ascending);
    CListView list;
    list.resize(400, 300);
    list.InsertColumn(0, "序号", 60);
    list.InsertColumn(1, "值", 120);
    std::vector<QStringList> rows;
    for (qsizetype i = 0; i < cells.size(); ++i) rows.push_back({QString::number(i), cells[i]});
    list.SetRows(rows);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    ClickHeader(list, 1);
    QCOMPARE(Column(list, 1), ascending);
    for (int r = 0; r < list.RowCount(); ++r) QCOMPARE(cells[list.SourceRow(r)], list.ItemText(r, 1));
    ClickHeader(list, 1);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(Column(list, 1), descending);
    // The sort stays when the rows are filled again.
    list.SetRows(rows);
    QCOMPARE(Column(list, 1), descending);
    QCOMPARE(list.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// The search shows the rows containing its text with the counts; the selection
// follows its rows through sort and search; Ctrl+C copies the selected rows as
// tab-separated lines with the titles.
void TestControls::listSearchCopyAndSelection()
{
    CListView list;
    list.resize(400, 300);
    list.InsertColumn(0, "员工号", 60);
    list.InsertColumn(1, "员工名称", 80);
    list.InsertColumn(2, "现部门", 80);
    list.SetRows({{"1001", "张三", "人事部"},
                  {"1002", "李四", "技术部"},
                  {"1003", "张三丰", "技术部"},
                  {"1004", "Ann\tLee", "后勤部"}});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.CountLabel()->text(), QStringLiteral("共4条，显示4条"));

    list.SearchField()->setText("张三");
    QCOMPARE(Column(list, 0), (QStringList{"1001", "1003"}));
    QCOMPARE(list.CountLabel()->text(), QStringLiteral("共4条，显示2条"));
    list.SearchField()->setText("技术");  // any column
    QCOMPARE(Column(list, 0), (QStringList{"1002", "1003"}));
    list.SearchField()->setText("ann");  // any case
    QCOMPARE(Column(list, 0), (QStringList{"1004"}));
    list.SearchField()->setText("无此人");
    QCOMPARE(list.RowCount(), 0);
    QCOMPARE(list.CountLabel()->text(), QStringLiteral("共4条，显示0条"));
    list.SearchField()->clear();
    QCOMPARE(list.RowCount(), 4);

    // Ctrl-click two rows, then sort: the same two rows stay selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list.visualRect(list.model()->index(3, 0)).center());
    QCOMPARE(list.SelectedRows(), (std::vector<int>{0, 3}));
    list.SortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(list.SelectedRows(), (std::vector<int>{0, 3}));  // 1004 now first, 1001 last
    QCOMPARE(list.ItemText(0, 0), QStringLiteral("1004"));

    list.setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("员工号\t员工名称\t现部门\n1004\tAnn Lee\t后勤部\n1001\t张三\t人事部\n"));
    // A search that hides a selected row leaves only the shown one to copy.
    list.SearchField()->setText("张");
    QCOMPARE(list.SelectedRowsAsText(), QStringLiteral("员工号\t员工名称\t现部门\n1001\t张三\t人事部\n"));
}

// An entry whose key is not its text shows both; typing into the dropped list
// shows only the entries containing it.
void TestControls::pickerShowsKeysAndFilters()
{
    CMultiColumnCombo combo;
    SetUpPicker(combo);
    combo.SetShowsKey(true);
    combo.AddRow({"1001", "陈强"});
    combo.AddRow({"1002", "李四"});
    combo.AddRow({"1003", "陈强"});
    combo.AddRow({"人事部", "人事部"});
    QCOMPARE(combo.itemText(0), QStringLiteral("1001 陈强"));
    QCOMPARE(combo.itemText(2), QStringLiteral("1003 陈强"));
    QCOMPARE(combo.itemText(3), QStringLiteral("人事部"));
    QCOMPARE(combo.RowText(2, 1), QStringLiteral("陈强"));  // the columns keep their texts

    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.showPopup();
    auto* view = qobject_cast<QListView*>(combo.view());
    QVERIFY(view);
    QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QStringLiteral("陈"), {});
    QCOMPARE(combo.PopupFilter(), QStringLiteral("陈"));
    QStringList shown;
    for (int i = 0; i < combo.count(); ++i)
        if (!view->isRowHidden(i)) shown << combo.itemText(i);
    QCOMPARE(shown, (QStringList{"1001 陈强", "1003 陈强"}));
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(combo.PopupFilter(), QString());
    QTest::keyClicks(view, "03");  // the number finds the one 陈强 of the two
    QVERIFY(view->isRowHidden(0) && !view->isRowHidden(2));
    QCOMPARE(view->currentIndex().row(), 2);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(combo.GetColumnText(0), QStringLiteral("1003"));
    combo.showPopup();
    QCOMPARE(combo.PopupFilter(), QString());
    combo.hidePopup();
    QVERIFY(!view->isRowHidden(1));
}

// Widgets need a full QApplication, so this test needs a platform to draw on, if only an offscreen
// one.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
