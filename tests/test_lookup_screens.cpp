#include "base/AppGlobals.h"
#include "screens/records/EmployeeDlg.h"
#include "screens/records/LookupDlg.h"
#include "tests/support/ScreenDriver.h"

#include <QTest>

Q_DECLARE_METATYPE(LookupKind)

namespace {

enum {
    kAdd = IDC_ADD,
    kModify = IDC_MODIFY,
    kDelete = IDC_DELETE,
    kNumber = IDC_LOOKUP_NUMBER,
    kName = IDC_LOOKUP_NAME
};

// The dialog is given the address of c, so the connection has to outlive it. qWait(0) lets the
// events queued by showing the window run before the test touches the controls.
std::unique_ptr<CLookupDlg> OpenLookup(LookupKind kind, CDbConnection& c)
{
    auto dlg = std::make_unique<CLookupDlg>(kind, &c);
    dlg->show();
    QTest::qWait(0);
    return dlg;
}

QStringList Titles(const CTemplateDialog& d)
{
    QStringList titles;
    const CListView* list = ListOf(d);
    for (int c = 0; c < list->ColumnCount(); ++c) titles << list->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Reads column 0 of each entry; in the employee screen's pickers that column holds the name, not
// the number.
QStringList Entries(const CTemplateDialog& d, int pickerId)
{
    QStringList entries;
    const CMultiColumnCombo* picker = Combo(d, pickerId);
    for (int i = 0; i < picker->count(); ++i) entries << picker->RowText(i, 0);
    return entries;
}

// Types a row and presses the button, answering the question (when one comes) with Yes.
void Submit(const CTemplateDialog& d, MessageRecorder& boxes, int button, const QString& number, const QString& name)
{
    Type(d, kNumber, number);
    Type(d, kName, name);
    // Cleared just before the press, so the texts read afterwards belong to this press alone. When
    // the entries are refused, no question comes and the queued Yes has nothing to answer.
    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    Press(d, button);
}

// Per list: its screen, table and columns, and the columns of 员工 that copy its names.
void AddListRows()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<LookupKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("numberColumn");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QStringList>("employeeColumns");
    for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
        const QByteArray engine = TestDatabase::EngineName(e).toLatin1() + ' ';
        QTest::newRow(engine + "部门") << e << LookupKind::Department << "部门设置"
                                       << "部门"
                                       << "部门号"
                                       << "部门名" << QStringList{"原部门", "现部门"};
        QTest::newRow(engine + "人员状态") << e << LookupKind::State << "人员状态设置"
                                           << "人员状态"
                                           << "状态号"
                                           << "状态名" << QStringList{"人员状态"};
        QTest::newRow(engine + "职务") << e << LookupKind::Post << "职务设置"
                                       << "职务"
                                       << "职务号"
                                       << "职务名" << QStringList{"原职位", "现职位"};
    }
}

#define FETCH_LIST()                      \
    QFETCH(DbEngine, engine);             \
    QFETCH(LookupKind, kind);             \
    QFETCH(QString, caption);             \
    QFETCH(QString, table);               \
    QFETCH(QString, numberColumn);        \
    QFETCH(QString, nameColumn);          \
    QFETCH(QStringList, employeeColumns); \
    TestDatabase db(engine);              \
    QUORVAN_REQUIRE_DATABASE(db)

}  // namespace

class TestLookupScreens : public QObject
{
    Q_OBJECT
private slots:
    void entriesAndChecks_data() { AddListRows(); }
    void entriesAndChecks()
    {
        FETCH_LIST();
        Q_UNUSED(employeeColumns);
        auto dlg = OpenLookup(kind, db.Connection());
        QCOMPARE(dlg->windowTitle(), caption);
        QCOMPARE(dlg->TemplateId(), IDD_LOOKUP);
        QCOMPARE(Titles(*dlg), (QStringList{"序号", "名称"}));
        QVERIFY(!ListOf(*dlg)->isEnabled());

        MessageRecorder boxes;
        Submit(*dlg, boxes, kAdd, "2", "财务部");
        QCOMPARE(boxes.Texts(), QStringList{"你确认要登录这条数据吗？"});
        Submit(*dlg, boxes, kAdd, " 3", " 后勤部 ");  // both trimmed
        Submit(*dlg, boxes, kAdd, "1", "人事部");
        const QString stored = QStringLiteral("select %1, %2 from %3 order by %1").arg(numberColumn, nameColumn, table);
        const Rows_t three{{"1", "人事部"}, {"2", "财务部"}, {"3", "后勤部"}};
        QCOMPARE(Stored(db, stored), three);
        QCOMPARE(Rows(*dlg), three);  // by number, not by the order of adding
        QVERIFY(ListOf(*dlg)->isEnabled());

        struct Bad
        {
            const char* number;
            const char* name;
            const char* message;
        };
        const Bad addChecks[] = {
            {"", "", "序号不能为空！名称不能为空！"},
            {"a", "新", "序号必须是整数！"},
            {"1.5", "新", "序号必须是整数！"},
            {"2147483648", "新", "序号必须是整数！"},
            {"4", " 人事部 ", "该名称已经存在！"},
            {"1", "新", "该序号已经存在！"},
            {"a", "人事部", "序号必须是整数！该名称已经存在！"},
            {" ", "  ", "名称不能为空！序号必须是整数！"},  // a name of blanks is empty once trimmed
            {"3", "人事部", "该名称已经存在！该序号已经存在！"},
        };
        for (const Bad& b : addChecks) {
            Submit(*dlg, boxes, kAdd, QString::fromUtf8(b.number), QString::fromUtf8(b.name));
            QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8(b.message)});
            QCOMPARE(boxes.Requests()[0].icon, MessageIcon::Warning);
            QCOMPARE(TextOf(*dlg, kName), QString::fromUtf8(b.name));  // the entries keep the operator's text
        }

        // A Modify may keep its own number and name, but not take another row's.
        const Bad modifyChecks[] = {
            {"2", "人事部", "该名称已经存在！"},
            {"3", "财务部", "该序号已经存在！"},
            {"-2147483649", "财务部", "序号必须是整数！"},
        };
        for (const Bad& b : modifyChecks) {
            ClickRow(*dlg, 1);
            Submit(*dlg, boxes, kModify, QString::fromUtf8(b.number), QString::fromUtf8(b.name));
            QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8(b.message)});
        }
        QCOMPARE(Stored(db, stored), three);

        ClickRow(*dlg, 1);
        Submit(*dlg, boxes, kModify, "-7", "财务部");
        QCOMPARE(boxes.Texts(), QStringList{"你确认要修改这条数据吗？"});  // no employee holds it: nothing to tell
        QCOMPARE(Stored(db, stored), (Rows_t{{"-7", "财务部"}, {"1", "人事部"}, {"3", "后勤部"}}));

        ClickRow(*dlg, 2);
        QCOMPARE(TextOf(*dlg, kName), QStringLiteral("后勤部"));
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要删除这条数据吗？"});
        QCOMPARE(Stored(db, stored), (Rows_t{{"-7", "财务部"}, {"1", "人事部"}}));
        QCOMPARE(TextOf(*dlg, kNumber), QString());
    }

    void renameCascadeAndDeleteInUse_data() { AddListRows(); }
    void renameCascadeAndDeleteInUse()
    {
        FETCH_LIST();
        Q_UNUSED(caption);
        const QString last = employeeColumns.last();
        QVERIFY(db.Exec(QStringLiteral("insert into %1 values (1, '人事部'), (2, '财务部')").arg(table)));
        // The name in every column, in the first only, in the last only; in a longer name; not at all.
        const QString cells = employeeColumns.join(QStringLiteral(", "));
        const auto addEmployee = [&](int number, const QStringList& values) {
            QStringList quoted;
            for (const QString& v : values) quoted << u'\'' + v + u'\'';
            return db.Exec(QStringLiteral("insert into 员工 (员工号, 员工名称, %1) values (%2, '员工%2', %3)")
                               .arg(cells)
                               .arg(number)
                               .arg(quoted.join(QStringLiteral(", "))));
        };
        const bool two = employeeColumns.size() == 2;
        QVERIFY(addEmployee(1, two ? QStringList{"财务部", "财务部"} : QStringList{"财务部"}));
        QVERIFY(addEmployee(2, two ? QStringList{"财务部", "人事部"} : QStringList{"财务部"}));
        QVERIFY(addEmployee(3, two ? QStringList{"人事部", "财务部"} : QStringList{"财务部"}));
        QVERIFY(addEmployee(4, two ? QStringList{"财务部二组", "财务部二组"} : QStringList{"财务部二组"}));
        QVERIFY(addEmployee(5, two ? QStringList{"人事部", "人事部"} : QStringList{"人事部"}));
        const QString employees = QStringLiteral("select %1 from 员工 order by 员工号").arg(cells);
        const QString rows = QStringLiteral("select %1, %2 from %3 order by %1").arg(numberColumn, nameColumn, table);
        const auto renamed = [&](const QString& name) {
            Rows_t expected = Stored(db, employees);
            for (QStringList& row : expected)
                for (QString& cell : row)
                    if (cell == u"财务部") cell = name;
            return expected;
        };

        auto dlg = OpenLookup(kind, db.Connection());
        MessageRecorder boxes;
        ClickRow(*dlg, 1);
        const Rows_t afterRename = renamed(QStringLiteral("计划财务部"));
        Submit(*dlg, boxes, kModify, "2", "计划财务部");
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要修改这条数据吗？", "已同时更新 3 名员工的记录。"}));
        QCOMPARE(boxes.Requests()[1].icon, MessageIcon::Information);
        QCOMPARE(boxes.Requests()[1].caption, QString::fromUtf8(g_strAppTitle));
        QCOMPARE(Stored(db, employees), afterRename);  // 财务部二组 stays
        QCOMPARE(Stored(db, rows), (Rows_t{{"1", "人事部"}, {"2", "计划财务部"}}));
        QCOMPARE(Rows(*dlg), Stored(db, rows));

        // The last employee column refuses the new name: the row and the first column stay too.
        if (engine == DbEngine::Sqlite)
            QVERIFY(db.Exec(QStringLiteral("create trigger refuse before update on 员工 when NEW.%1 = '再改名' "
                                           "begin select raise(abort, 'refused'); end")
                                .arg(last)));
        else
            QVERIFY(db.Exec(QStringLiteral("alter table 员工 add constraint refuse check (%1 <> '再改名')").arg(last)));
        ClickRow(*dlg, 1);
        Submit(*dlg, boxes, kModify, "2", "再改名");
        QCOMPARE(boxes.Texts(),
                 (QStringList{"你确认要修改这条数据吗？",
                              QStringLiteral("SQL:update 员工 set %1=? where %1=? 执行异常！").arg(last)}));
        QCOMPARE(Stored(db, employees), afterRename);
        QCOMPARE(Stored(db, rows), (Rows_t{{"1", "人事部"}, {"2", "计划财务部"}}));
        QVERIFY(db.Exec(engine == DbEngine::Sqlite ? QStringLiteral("drop trigger refuse")
                                                   : QStringLiteral("alter table 员工 drop constraint refuse")));

        // A new number alone leaves the employees alone.
        ClickRow(*dlg, 1);
        Submit(*dlg, boxes, kModify, "5", "计划财务部");
        QCOMPARE(boxes.Texts(), QStringList{"你确认要修改这条数据吗？"});
        QCOMPARE(Stored(db, employees), afterRename);

        ClickRow(*dlg, 1);
        boxes.Clear();
        Press(*dlg, kDelete);  // refused before the question
        QCOMPARE(boxes.Texts(), QStringList{"有 3 名员工使用“计划财务部”，不能删除！"});
        QCOMPARE(Stored(db, rows), (Rows_t{{"1", "人事部"}, {"5", "计划财务部"}}));
        QCOMPARE(TextOf(*dlg, kName), QStringLiteral("计划财务部"));

        for (const QString& column : employeeColumns)
            QVERIFY(db.Exec(QStringLiteral("update 员工 set %1 = '人事部' where %1 = '计划财务部'").arg(column)));
        ClickRow(*dlg, 1);
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kDelete);
        QCOMPARE(boxes.Texts(), QStringList{"你确认要删除这条数据吗？"});
        QCOMPARE(Stored(db, rows), (Rows_t{{"1", "人事部"}}));
    }

    // Two desks on one list: a row renamed or renumbered by one desk since the
    // other loaded it is neither renamed nor deleted by the other.
    void twoDesks_data() { AddListRows(); }
    void twoDesks()
    {
        FETCH_LIST();
        Q_UNUSED(caption);
        Q_UNUSED(employeeColumns);
        QVERIFY(db.Exec(QStringLiteral("insert into %1 values (1, '人事部'), (2, '财务部')").arg(table)));
        auto secondConnection = db.OpenSecondConnection();
        QVERIFY(secondConnection);
        auto first = OpenLookup(kind, db.Connection());
        auto second = OpenLookup(kind, *secondConnection);
        const QString rows = QStringLiteral("select %1, %2 from %3 order by %1").arg(numberColumn, nameColumn, table);
        const QString stale = QStringLiteral(
            "这条记录已被其他用户修改或删除，本次操作没有保存。\n列表已重新读取，请重新选择这条记录后再试。");
        MessageRecorder boxes;

        ClickRow(*first, 1);
        ClickRow(*second, 1);
        Submit(*first, boxes, kModify, "2", "计划财务部");
        QCOMPARE(boxes.Texts(), QStringList{"你确认要修改这条数据吗？"});
        ClickRow(*second, 1);
        ClickRow(*first, 1);
        Submit(*first, boxes, kModify, "3", "计划财务部");
        Submit(*second, boxes, kModify, "2", "财务处");
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要修改这条数据吗？", stale}));
        QCOMPARE(Stored(db, rows), (Rows_t{{"1", "人事部"}, {"3", "计划财务部"}}));
        QCOMPARE(Rows(*second), Stored(db, rows));  // read again
        QCOMPARE(TextOf(*second, kName), QString());

        // Taking the number or the name that the other desk gave the row is no duplicate: the row is stale.
        const struct
        {
            const char *firstNumber, *firstName, *secondNumber, *secondName;
        } changes[] = {{"4", "计划财务部", "4", "财务处"}, {"4", "财务部", "5", "财务部"}};
        for (const auto& change : changes) {
            ClickRow(*second, 1);
            ClickRow(*first, 1);
            Submit(*first, boxes, kModify, change.firstNumber, change.firstName);
            Submit(*second, boxes, kModify, change.secondNumber, change.secondName);
            QCOMPARE(boxes.Texts(), (QStringList{"你确认要修改这条数据吗？", stale}));
            QCOMPARE(Rows(*second), Stored(db, rows));  // read again
        }
        QCOMPARE(Stored(db, rows), (Rows_t{{"1", "人事部"}, {"4", "财务部"}}));

        ClickRow(*second, 1);
        ClickRow(*first, 1);
        Submit(*first, boxes, kModify, "3", "财务部");
        boxes.Clear();
        boxes.QueueAnswer(IDYES);
        Press(*second, kDelete);
        QCOMPARE(boxes.Texts(), (QStringList{"你确认要删除这条数据吗？", stale}));
        QCOMPARE(Stored(db, rows), (Rows_t{{"1", "人事部"}, {"3", "财务部"}}));
    }

    // From an empty database: the employee screen asks for the lists until all
    // three hold entries, and its pickers offer them in number order.
    void employeeScreenFollowsTheLists_data() { AddEngineRows(); }
    void employeeScreenFollowsTheLists()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        const QStringList ask{QStringLiteral("请先在“人事管理”菜单中设置部门、人员状态和职务。")};
        const auto boxesOnOpening = [&] {
            MessageRecorder boxes;
            OpenScreen<CEmployeeDlg>(db.Connection());
            return boxes.Texts();
        };
        const auto add = [&](LookupKind kind, const QString& number, const QString& name) {
            auto dlg = OpenLookup(kind, db.Connection());
            MessageRecorder boxes;
            Submit(*dlg, boxes, kAdd, number, name);
        };
        QCOMPARE(boxesOnOpening(), ask);
        add(LookupKind::Department, "2", "财务部");
        add(LookupKind::Department, "1", "人事部");
        add(LookupKind::State, "1", "在职");
        QCOMPARE(boxesOnOpening(), ask);  // still no post
        add(LookupKind::Post, "1", "经理");
        QCOMPARE(boxesOnOpening(), QStringList());

        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        for (int id : {IDC_FORMER_DEPARTMENT, IDC_CURRENT_DEPARTMENT})
            QCOMPARE(Entries(*dlg, id), (QStringList{"人事部", "财务部"}));
        QCOMPARE(Entries(*dlg, IDC_STATE), QStringList{"在职"});
        for (int id : {IDC_FORMER_POST, IDC_CURRENT_POST}) QCOMPARE(Entries(*dlg, id), QStringList{"经理"});

        MessageRecorder boxes;
        Type(*dlg, IDC_EMPLOYEE_NUMBER, "1001");
        Type(*dlg, IDC_EMPLOYEE_NAME, "张三");
        Type(*dlg, IDC_AGE, "30");
        QVERIFY(Pick(*dlg, IDC_CURRENT_DEPARTMENT, "财务部"));
        boxes.QueueAnswer(IDYES);
        Press(*dlg, kAdd);
        QCOMPARE(Stored(db, "select 人员状态, 原部门, 原职位, 现部门, 现职位 from 员工"),
                 (Rows_t{{"在职", "人事部", "经理", "财务部", "经理"}}));
    }
};

QTEST_MAIN(TestLookupScreens)
#include "test_lookup_screens.moc"
