// The month's 工资加减项 as a grid: typed and pasted cells, stored all or
// nothing with the import's checks and audit trail.
#include "app/MainFrame.h"
#include "app/ScreenCommands.h"
#include "base/CommandIds.h"
#include "base/PasswordHash.h"
#include "data/DbRecordset.h"
#include "domain/payroll/PayItemMonth.h"
#include "domain/payroll/PayItems.h"
#include "domain/records/LoginCheck.h"
#include "domain/records/Roles.h"
#include "screens/payroll/PayItemGridDlg.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

namespace {

using M = CPayItemGridModel;
constexpr int kBonus = M::kFirstItem, kPost = M::kFirstItem + 1, kTransport = M::kFirstItem + 2;
constexpr int kOther = M::kFirstItem + 5;

// 现行规则 from 2027-01; 1001 has 100 of 交通补贴 stored for March, 1002 a March salary.
bool SeedMonth(TestDatabase& db)
{
    return SeedStaff(db) && db.Exec("insert into 工资规则 values (2027, 1, '现行规则')") &&
           db.Exec("insert into 工资加减项 values (1001, 2027, 3, '交通补贴', 100)") &&
           db.Exec("insert into 工资 values (1002, 2027, 3, 8000, 640, 160, 40, 0, 0, 960, 12, 36, 6152)");
}

void ShowMonth(CPayItemGridDlg& dlg, int year, int month)
{
    Type(dlg, CPayItemGridDlg::kYearBox, QString::number(year));
    Type(dlg, CPayItemGridDlg::kMonthBox, QString::number(month));
    Press(dlg, CPayItemGridDlg::kReadButton);
}

std::unique_ptr<CPayItemGridDlg> OpenMonth(TestDatabase& db, int year, int month)
{
    auto dlg = OpenScreen<CPayItemGridDlg>(db.Connection());
    ShowMonth(*dlg, year, month);
    return dlg;
}

QStringList GridRow(CPayItemGridDlg& dlg, int row)
{
    QStringList cells;
    for (int c = 0; c < dlg.Model().columnCount(); ++c) cells << dlg.Model().Text(row, c);
    return cells;
}

void Paste(CPayItemGridDlg& dlg, int row, int column, const QString& text)
{
    dlg.Grid()->setCurrentIndex(dlg.Model().index(row, column));
    dlg.PasteText(text);
}

const QString kEntries = QStringLiteral("select 员工号, 项目, 金额 from 工资加减项 order by 员工号, 项目");

bool Admit(TestDatabase& db, const QString& name, Role role)
{
    CDbRecordset rs;
    rs.SetConnection(&db.Connection());
    return db.Exec(
               QStringLiteral("insert into 操作用户 values ('%1', '%2')").arg(name, HashPassword("Geheim-12345"))) &&
           db.Exec(QStringLiteral("insert into 操作员角色 values ('%1', '%2')").arg(name, RoleName(role))) &&
           CheckOperatorLogin(db.Connection(), rs, name, "Geheim-12345");
}

class TestFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    int m_logins = 0;
    std::vector<int> m_ended;

protected:
    int RunLogin() override { return ++m_logins, IDOK; }
    void EndProcess(int exitCode) override { m_ended.push_back(exitCode); }
};

}  // namespace

class TestPayItemGrid : public QObject
{
    Q_OBJECT
private slots:
    void splitPastedCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<QStringList>>("cells");
        QTest::newRow("rows, CRLF, last break ends") << "1\t2\r\n3\t4\r\n"
                                                     << std::vector<QStringList>{{"1", "2"}, {"3", "4"}};
        QTest::newRow("no last break, empty cells") << "\t5\t" << std::vector<QStringList>{{"", "5", ""}};
        QTest::newRow("an empty line is an empty row") << "1\n\n2" << std::vector<QStringList>{{"1"}, {""}, {"2"}};
        QTest::newRow("quoted tab, break and quote")
            << "\"a\tb\nc \"\"d\"\"\"\t7\r" << std::vector<QStringList>{{"a\tb\nc \"d\"", "7"}};
        QTest::newRow("nothing") << "" << std::vector<QStringList>{};
    }
    void splitPastedCells()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<QStringList>, cells);
        QCOMPARE(SplitPastedCells(text), cells);
    }

    // Typing, pasting a block and clearing, stored in one go with the audit
    // trail the import writes; the salary already stored is named.
    void typePasteClearStore_data() { AddEngineRows(); }
    void typePasteClearStore()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        QVERIFY(db.Exec("update 员工 set 人员状态 = '离职' where 员工号 = 1003"));
        QVERIFY(db.Exec("insert into 员工 values (1004, '赵六', '女', 40, '本科', '某大学', '离职', '后勤部', '职员', "
                        "'后勤部', '职员')"));
        QVERIFY(db.Exec("insert into 工资加减项 values (1003, 2027, 3, '其他扣款', 20)"));
        auto dlg = OpenScreen<CPayItemGridDlg>(db.Connection());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("工资加减项"));
        ShowMonth(*dlg, 2027, 3);
        QStringList titles;
        for (int c = 0; c < dlg->Model().columnCount(); ++c)
            titles << dlg->Model().headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"员工号", "姓名", "部门", "绩效奖金", "岗位津贴", "交通补贴", "餐费补贴",
                                      "全年一次性奖金", "其他扣款"}));
        // 1003 left but has an amount in the month; 1004 left and has none.
        QCOMPARE(dlg->Model().rowCount(), 3);
        QCOMPARE(GridRow(*dlg, 0), (QStringList{"1001", "张三", "人事部", "", "", "100.00", "", "", ""}));
        QCOMPARE(GridRow(*dlg, 2), (QStringList{"1003", "王五", "技术部", "", "", "", "", "", "20.00"}));
        QVERIFY(!(dlg->Model().flags(dlg->Model().index(0, 1)) & Qt::ItemIsEditable));

        // Typed as in a spreadsheet: a key opens the cell, Enter ends it and goes down a row.
        QTableView* grid = dlg->Grid();
        dlg->activateWindow();
        grid->setFocus();
        grid->setCurrentIndex(dlg->Model().index(0, kBonus));
        QTest::keyClick(grid, '1');
        QTRY_VERIFY(QApplication::focusWidget() != grid);
        QTest::keyClicks(QApplication::focusWidget(), ",200.5");  // grouped as a spreadsheet shows it
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(grid->currentIndex(), dlg->Model().index(1, kBonus));
        QCOMPARE(dlg->Model().Text(0, kBonus), QStringLiteral("1200.5"));
        Paste(*dlg, 1, kBonus, "300\t\t50\r\n400.25\t20\r\n");
        QCOMPARE(GridRow(*dlg, 1).mid(kBonus), (QStringList{"300", "", "50", "", "", ""}));
        QCOMPARE(GridRow(*dlg, 2).mid(kBonus), (QStringList{"400.25", "20", "", "", "", "20.00"}));
        // Delete clears the selected cells: a stored one is removed, an empty one stays as it is.
        dlg->Grid()->setCurrentIndex(dlg->Model().index(0, kTransport));
        dlg->Grid()->selectionModel()->select(
            QItemSelection(dlg->Model().index(0, kPost), dlg->Model().index(0, kTransport)),
            QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(dlg->Grid(), Qt::Key_Delete);
        QCOMPARE(GridRow(*dlg, 0).mid(kBonus, 3), (QStringList{"1200.5", "", ""}));
        QCOMPARE(dlg->Month().ChangeCount(), 6);
        SaveShot(dlg->grab(), "pay_item_grid.png");

        MessageRecorder boxes;
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayItemGridDlg::kSaveButton);
        QCOMPARE(boxes.Texts(),
                 (QStringList{"将保存2027年3月的工资加减项的6处修改，是否继续？",
                              "已保存2027年3月的工资加减项：添加5项，修改0项，删除1项。",
                              "以下员工该月的工资已经计算，工资加减项改变后请重新计算工资：员工号1002的2027年3月"}));
        QCOMPARE(Stored(db, kEntries), (Rows_t{{"1001", "绩效奖金", "1200.50"},
                                               {"1002", "交通补贴", "50.00"},
                                               {"1002", "绩效奖金", "300.00"},
                                               {"1003", "其他扣款", "20.00"},
                                               {"1003", "岗位津贴", "20.00"},
                                               {"1003", "绩效奖金", "400.25"}}));
        QCOMPARE(Stored(db, "select 操作, 键, 原值, 新值 from 操作日志 where 键 like '员工号=1001,%' order by 序号"),
                 (Rows_t{{"添加", "员工号=1001,年=2027,月=3,项目=绩效奖金", "",
                          R"({"员工号":1001,"年":2027,"月":3,"项目":"绩效奖金","金额":1200.50})"},
                         {"删除", "员工号=1001,年=2027,月=3,项目=交通补贴",
                          R"({"员工号":1001,"年":2027,"月":3,"项目":"交通补贴","金额":100})", ""}}));
        QCOMPARE(dlg->Month().ChangeCount(), 0);
        QCOMPARE(GridRow(*dlg, 0).mid(kBonus, 3), (QStringList{"1200.50", "", ""}));

        // A changed amount is a 修改; typing the stored amount again is no change.
        QVERIFY(dlg->Model().setData(dlg->Model().index(0, kBonus), "1300"));
        QVERIFY(dlg->Model().setData(dlg->Model().index(1, kBonus), "300.0"));
        QCOMPARE(dlg->Month().ChangeCount(), 1);
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayItemGridDlg::kSaveButton);
        QCOMPARE(boxes.Texts().value(1), QStringLiteral("已保存2027年3月的工资加减项：添加0项，修改1项，删除0项。"));
        QCOMPARE(Stored(db, "select 操作, 原值, 新值 from 操作日志 where 操作 = '修改'"),
                 (Rows_t{{"修改", R"({"员工号":1001,"年":2027,"月":3,"项目":"绩效奖金","金额":1200.5})",
                          R"({"员工号":1001,"年":2027,"月":3,"项目":"绩效奖金","金额":1300})"}}));
        boxes.Clear();
        Press(*dlg, CPayItemGridDlg::kSaveButton);
        QCOMPARE(boxes.Texts(), QStringList{"2027年3月的工资加减项没有需要保存的修改。"});
    }

    // A paste that would run past the grid changes nothing; a bad cell is shown
    // and refuses the whole store, naming each cell.
    void refusedCells_data() { AddEngineRows(); }
    void refusedCells()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        auto dlg = OpenMonth(db, 2027, 3);
        MessageRecorder boxes;
        const std::pair<int, int> starts[] = {{0, kOther}, {2, kBonus}};
        for (auto [row, column] : starts) {  // one column too many, one row too many
            boxes.Clear();
            Paste(*dlg, row, column, "1\t2\n3\t4\n");
            QCOMPARE(boxes.Texts().size(), qsizetype(1));
            QVERIFY2(boxes.Texts()[0].startsWith("粘贴的内容有2行2列，从当前单元格起只有"),
                     qPrintable(boxes.Texts()[0]));
            QCOMPARE(dlg->Month().ChangeCount(), 0);
        }
        // Empty cells past the edge lose nothing: pasted.
        boxes.Clear();
        Paste(*dlg, 2, kOther, "7\t\n\t\n");
        QCOMPARE(boxes.Texts(), QStringList());
        QCOMPARE(GridRow(*dlg, 2).last(), QStringLiteral("7"));
        // 从 a non-item cell nothing is pasted.
        Paste(*dlg, 0, 1, "5");
        QCOMPARE(boxes.Texts(), QStringList{"请先选择一个工资项目的单元格，粘贴从该单元格开始。"});

        Paste(*dlg, 0, kBonus, "100\t-5\n10000000.01\t12.345\n\t10000000");
        QCOMPARE(dlg->Month().Refusal(0, 1), QStringLiteral("金额必须是0到10000000的金额，最多两位小数"));
        QCOMPARE(dlg->Model().data(dlg->Model().index(0, kPost), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(dlg->Month().Refusal(0, 0).isEmpty());
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayItemGridDlg::kSaveButton);
        QCOMPARE(boxes.Texts().value(1),
                 QStringLiteral("以下单元格不能保存，未保存任何工资加减项：\n"
                                "1001 张三，岗位津贴：金额必须是0到10000000的金额，最多两位小数\n"
                                "1002 李四，绩效奖金：金额必须是0到10000000的金额，最多两位小数\n"
                                "1002 李四，岗位津贴：金额必须是0到10000000的金额，最多两位小数"));
        QCOMPARE(Stored(db, kEntries), (Rows_t{{"1001", "交通补贴", "100.00"}}));
        QCOMPARE(Stored(db, "select count(*) from 操作日志"), (Rows_t{{"0"}}));
        QCOMPARE(dlg->Month().ChangeCount(), 6);  // what was typed stays to be mended
        SaveShot(dlg->grab(), "pay_item_grid_refused.png");
    }

    // What changed on another desk since the month was read refuses the store:
    // the same cell stored, an employee removed, an item removed, the month now
    // under 原规则. Nothing of the month is stored.
    void changedMeanwhile_data() { AddEngineRows(); }
    void changedMeanwhile()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        QVERIFY(db.Exec("insert into 工资项目 values ('加班费', '收入', '是', 7, '普通')"));
        CPayItemMonth month;
        QVERIFY(month.Load(db.Connection(), 2027, 3));
        QVERIFY(!month.OriginalRules());
        QVERIFY(month.SetText(0, 2, "150"));  // 1001 交通补贴, stored 100
        QVERIFY(month.SetText(1, 0, "10"));   // 1002 绩效奖金
        QVERIFY(month.SetText(2, 0, "10"));   // 1003 绩效奖金
        QVERIFY(month.SetText(1, 6, "10"));   // 1002 加班费
        auto other = db.OpenSecondConnection();
        QVERIFY(other->ExecuteQuietly("update 工资加减项 set 金额 = 120 where 员工号 = 1001", {}));
        QVERIFY(other->ExecuteQuietly("delete from 员工 where 员工号 = 1003", {}));
        QVERIFY(other->ExecuteQuietly("delete from 工资项目 where 名称 = '加班费'", {}));
        CPayItemMonth::StoreResult r = month.Store(db.Connection());
        QCOMPARE(r.outcome, CPayItemMonth::StoreResult::Refused);
        QCOMPARE(r.message, QStringLiteral("1001 张三，交通补贴：已被其他用户修改，请重新读取本月后再输入\n"
                                           "1002 李四，加班费：项目“加班费”不在工资项目表中\n"
                                           "1003 王五，绩效奖金：员工号1003不存在"));
        QCOMPARE(Stored(db, kEntries), (Rows_t{{"1001", "交通补贴", "120.00"}}));

        QVERIFY(month.Load(db.Connection(), 2027, 3));
        QVERIFY(month.SetText(0, 0, "10"));
        QVERIFY(other->ExecuteQuietly("delete from 工资规则", {}));
        r = month.Store(db.Connection());
        QCOMPARE(r.outcome, CPayItemMonth::StoreResult::Refused);
        QCOMPARE(r.message, QStringLiteral("1001 张三，绩效奖金：原规则的月份不使用工资加减项和缴费基数"));
        QCOMPARE(Stored(db, "select count(*) from 工资加减项"), (Rows_t{{"1"}}));
    }

    // The database refusing the last change of a store: the additions before
    // it are taken back, with their log rows, and the grid keeps what was typed.
    void databaseRefusalStoresNothing_data() { AddEngineRows(); }
    void databaseRefusalStoresNothing()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        if (engine == DbEngine::Sqlite) {
            QVERIFY(db.Exec("create trigger kept before delete on 工资加减项 begin select raise(abort, 'kept'); end"));
        } else {
            QVERIFY(db.Exec("create function refuse() returns trigger language plpgsql as "
                            "$$ begin raise exception 'kept'; end $$"));
            QVERIFY(db.Exec("create trigger kept before delete on 工资加减项 for each row execute function refuse()"));
        }
        auto dlg = OpenMonth(db, 2027, 3);
        Paste(*dlg, 1, kBonus, "10\t20\n30\t40");
        QVERIFY(dlg->Model().setData(dlg->Model().index(0, kTransport), ""));
        MessageRecorder boxes;
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayItemGridDlg::kSaveButton);
        QVERIFY2(boxes.Texts().value(1).startsWith("保存失败，未保存任何工资加减项：") &&
                     boxes.Texts().value(1).contains("kept"),
                 qPrintable(boxes.Texts().join(u'|')));
        QCOMPARE(Stored(db, kEntries), (Rows_t{{"1001", "交通补贴", "100.00"}}));
        QCOMPARE(Stored(db, "select count(*) from 操作日志"), (Rows_t{{"0"}}));
        QCOMPARE(dlg->Month().ChangeCount(), 5);
    }

    // A month under 原规则 shows what it holds and takes nothing.
    void originalRulesMonth_data() { AddEngineRows(); }
    void originalRulesMonth()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        auto dlg = OpenMonth(db, 2026, 12);
        QCOMPARE(TextOf(*dlg, CPayItemGridDlg::kSummaryLabel),
                 QStringLiteral("2026年12月 原规则的月份不使用工资加减项和缴费基数"));
        QVERIFY(!(dlg->Model().flags(dlg->Model().index(0, kBonus)) & Qt::ItemIsEditable));
        MessageRecorder boxes;
        Paste(*dlg, 0, kBonus, "100");
        QCOMPARE(boxes.Texts(), QStringList{kOriginalRulesRefusal});
        QCOMPARE(dlg->Month().ChangeCount(), 0);
    }

    // Reading another month, or leaving, with changes not stored asks: Cancel
    // stays, No gives them up, Yes stores them first.
    void changesNotStoredAsk_data() { AddEngineRows(); }
    void changesNotStoredAsk()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        auto dlg = OpenMonth(db, 2027, 3);
        MessageRecorder boxes;
        const QString question = QStringLiteral("2027年3月的工资加减项有1处修改尚未保存，是否保存？");
        QVERIFY(dlg->Model().setData(dlg->Model().index(0, kBonus), "10"));
        boxes.QueueAnswer(IDCANCEL);
        ShowMonth(*dlg, 2027, 4);
        QCOMPARE(boxes.Texts(), QStringList{question});
        QCOMPARE(boxes.Requests()[0].buttons, MessageButtons::YesNoCancel);
        QCOMPARE(TextOf(*dlg, CPayItemGridDlg::kMonthBox), QStringLiteral("3"));
        QCOMPARE(dlg->Month().ChangeCount(), 1);

        boxes.Clear();
        boxes.QueueAnswer(IDNO);
        ShowMonth(*dlg, 2027, 4);
        QCOMPARE(dlg->Month().Month(), 4);
        QCOMPARE(dlg->Month().ChangeCount(), 0);
        QCOMPARE(Stored(db, "select count(*) from 工资加减项"), (Rows_t{{"1"}}));

        QVERIFY(dlg->Model().setData(dlg->Model().index(1, kBonus), "20"));
        boxes.Clear();
        boxes.QueueAnswer(IDCANCEL);
        dlg->close();
        QVERIFY(dlg->isVisible());
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        dlg->close();
        QCOMPARE(boxes.Texts(), (QStringList{"2027年4月的工资加减项有1处修改尚未保存，是否保存？",
                                             "已保存2027年4月的工资加减项：添加1项，修改0项，删除0项。"}));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(Stored(db, "select 员工号, 月, 金额 from 工资加减项 where 月 = 4"), (Rows_t{{"1002", "4", "20.00"}}));
    }

    // Logging out or leaving the program closes the screens first: one with
    // changes not stored asks, and Cancel keeps it, the operator and the program.
    void logoutAndExitAsk()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        MessageRecorder boxes;
        TestFrame frame(&db.Connection(), nullptr);
        QVERIFY(frame.OnCreate());
        frame.OnCommand(ID_PAY_ITEM_GRID);
        auto* dlg = qobject_cast<CPayItemGridDlg*>(OpenScreenOf(ID_PAY_ITEM_GRID));
        QVERIFY(dlg);
        ShowMonth(*dlg, 2027, 3);
        QVERIFY(dlg->Model().setData(dlg->Model().index(0, kBonus), "10"));
        const int logins = frame.m_logins;
        boxes.Clear();
        boxes.QueueAnswer(IDCANCEL);
        frame.OnCommand(ID_SYS_LOGOUT);
        QCOMPARE(boxes.Texts(), QStringList{"2027年3月的工资加减项有1处修改尚未保存，是否保存？"});
        QCOMPARE(frame.m_logins, logins);
        QVERIFY(OpenScreenOf(ID_PAY_ITEM_GRID));

        boxes.Clear();
        boxes.QueueAnswer(IDOK);
        boxes.QueueAnswer(IDCANCEL);
        frame.OnCommand(ID_SYS_EXIT);
        QCOMPARE(boxes.Texts().size(), qsizetype(2));
        QVERIFY(frame.m_ended.empty());

        boxes.Clear();
        boxes.QueueAnswer(IDOK);
        boxes.QueueAnswer(IDNO);
        frame.OnCommand(ID_SYS_EXIT);
        QCOMPARE(frame.m_ended, std::vector<int>{0});
        QTRY_VERIFY(!OpenScreenOf(ID_PAY_ITEM_GRID));
        QCOMPARE(Stored(db, "select count(*) from 工资加减项"), (Rows_t{{"1"}}));
    }

    // A role that may only read sees the month but stores nothing, also when
    // its role is taken away while the screen is open.
    void rights_data() { AddEngineRows(); }
    void rights()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedMonth(db));
        QVERIFY(Admit(db, "pay", Role::Payroll));
        MessageRecorder boxes;
        auto dlg = OpenMonth(db, 2027, 3);
        QVERIFY(dlg->Control<QPushButton>(CPayItemGridDlg::kSaveButton)->isEnabled());
        QVERIFY(dlg->Model().setData(dlg->Model().index(0, kBonus), "10"));
        auto other = db.OpenSecondConnection();
        QVERIFY(other->ExecuteQuietly("update 操作员角色 set 角色 = '查询员' where 用户名 = 'pay'", {}));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, CPayItemGridDlg::kSaveButton);
        QCOMPARE(boxes.Texts().value(1), kNoPermissionMessage);
        QCOMPARE(Stored(db, "select count(*) from 工资加减项"), (Rows_t{{"1"}}));

        // Opened again under the reading role: nothing to type into, nothing to store.
        boxes.Clear();
        boxes.QueueAnswer(IDNO);
        dlg->close();
        dlg = OpenMonth(db, 2027, 3);
        QVERIFY(!dlg->Control<QPushButton>(CPayItemGridDlg::kSaveButton)->isEnabled());
        QVERIFY(!(dlg->Model().flags(dlg->Model().index(0, kBonus)) & Qt::ItemIsEditable));
        boxes.Clear();
        Paste(*dlg, 0, kBonus, "10");
        QCOMPARE(boxes.Texts(), QStringList{kNoPermissionMessage});
        QCOMPARE(dlg->Month().ChangeCount(), 0);
        CPayItemMonth month;
        QVERIFY(month.Load(db.Connection(), 2027, 3));
        QVERIFY(month.SetText(0, 0, "10"));
        QCOMPARE(month.Store(db.Connection()).message, kNoPermissionMessage);
        QCOMPARE(Stored(db, "select count(*) from 工资加减项"), (Rows_t{{"1"}}));
    }
};

QTEST_MAIN(TestPayItemGrid)
#include "test_pay_item_grid.moc"
