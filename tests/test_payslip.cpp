#include "controls/ListDocument.h"
#include "screens/payroll/PayslipDlg.h"
#include "screens/query/AttendanceSalaryQueryDlg.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QFileDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// 2026-03: four employees' rows, one of them in a department 部门 does not list
// (1004), and one whose employee row is gone (9999). Each figure is its own
// number: 100 * k + the last two digits of 员工号 + 0.5; 1001's basic pay is
// 12000 and 1003's income tax NULL. Earlier months make 2026-03 the latest.
bool SeedSalaries(TestDatabase& db)
{
    if (!SeedStaff(db) ||
        !db.Exec(
            "insert into 员工 values (1004, '赵六', '女', 40, '本科', '', '在职', '外派部', '职员', '外派部', '职员')"))
        return false;
    for (int number : {1001, 1002, 1003, 1004, 9999}) {
        QStringList figures;
        for (int k = 1; k <= 10; ++k) figures << QString::number(100 * k + number % 100 + 0.5, 'f', 1);
        if (number == 1001) figures[0] = "12000";
        if (number == 1003) figures[8] = "null";
        if (!db.Exec(QStringLiteral("insert into 工资 values (%1, 2026, 3, %2)").arg(number).arg(figures.join(u','))))
            return false;
    }
    return db.Exec("insert into 工资 values (1001, 2025, 12, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), "
                   "(1002, 2026, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
}

// The ten figures of the fixture's row as the payslip prints them.
QStringList Figures(int number)
{
    QStringList figures;
    for (int k = 1; k <= 10; ++k) figures << QString::asprintf("%.2f", 100 * k + number % 100 + 0.5);
    if (number == 1001) figures[0] = "12000.00";
    if (number == 1003) figures.removeAt(8);
    return figures;
}

// While it lives, runs `then` once on the next modal window other than the
// screen (file dialog, preview, print dialog), as soon as it is the active window.
class ModalWatch
{
public:
    ModalWatch(QWidget* screen, std::function<void(QWidget*)> then)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, screen, then] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == screen || !modal->isVisible()) return;
            if (QApplication::activeWindow() != modal && ++m_waited < 100) return;
            m_timer.stop();
            then(modal);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    int m_waited = 0;
};

// What the save dialog showed before the path was typed into it and Enter pressed.
struct SaveDialogSeen
{
    QString title, name, filter;
    bool nameFocused = false;
};

// Answers the next file dialog with the path; `open` is what brings it up.
SaveDialogSeen SaveVia(QWidget* screen, const std::function<void()>& open, const QString& path)
{
    SaveDialogSeen seen;
    const ModalWatch watch(screen, [&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        seen.title = dialog->windowTitle();
        seen.filter = dialog->nameFilters().join(u';');
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        seen.name = name->text();
        seen.nameFocused = QApplication::focusWidget() == name;
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible()) dialog->reject();  // a refused path would hang the test
    });
    open();
    return seen;
}

// The words pdftotext finds, page by page (pages from 1; 0 for the whole file).
QStringList PdfWords(const QString& pdf, int page = 0)
{
    QProcess p;
    QStringList args;
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    p.start("pdftotext", args << "-layout" << pdf << "-");
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

QString PdfTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void SetDepartment(CPayslipDlg& dlg, const QString& department)
{
    if (department.isEmpty())
        Combo(dlg, CPayslipDlg::kDepartmentPicker)->SetCurSel(0);
    else
        QVERIFY(Pick(dlg, CPayslipDlg::kDepartmentPicker, department));
}

}  // namespace

class TestPayslip : public QObject
{
    Q_OBJECT
private slots:
    void screenStartsAtTheLatestMonth();
    void warnings_data();
    void warnings();
    void pdfHoldsEveryRow_data();
    void pdfHoldsEveryRow();
    void blocksStayWholeAcrossPages();
    void everyItemIsPrinted();
    void unwritablePathLeavesNoFile();
    void previewAndPrintOpen_data();
    void previewAndPrintOpen();
    void queryListSavesAsPdf();
    void wideLongListRepeatsTitles();
};

void TestPayslip::screenStartsAtTheLatestMonth()
{
    TestDatabase db(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(SeedSalaries(db));
    auto dlg = OpenScreen<CPayslipDlg>(db.Connection());
    QCOMPARE(dlg->windowTitle(), QStringLiteral("工资条"));

    // Each label names the control after it, in tab order.
    const auto& controls = dlg->Template()->controls;
    QStringList labels;
    for (size_t i = 0; i < controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(dlg->Controls()[i]);
        if (!label) continue;
        QCOMPARE(label->buddy(), dlg->Controls()[i + 1]);
        // Without the mnemonic the builder adds (in place of the colon where the label is narrow).
        labels << label->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|：$")));
    }
    QCOMPARE(labels, (QStringList{"年", "月", "部门"}));
    QWidget* w = dlg->Control(CPayslipDlg::kYearBox);
    QStringList order;
    for (int i = 0; i < 7; ++i, w = w->nextInFocusChain()) {
        while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
        order << w->objectName();
    }
    QCOMPARE(order, (QStringList{"1086", "1058", "1012", "1090", "1008", "1091", "2"}));
    QStringList buttons;
    for (int id : {CPayslipDlg::kPreviewButton, CPayslipDlg::kPrintButton, CPayslipDlg::kSavePdfButton, int(IDCANCEL)})
        buttons << dlg->Control<QPushButton>(id)->text();
    QCOMPARE(buttons, (QStringList{"预览(&V)", "打印(&P)", "保存为PDF(&S)", "退出(&Q)"}));
    QVERIFY(dlg->Control<QPushButton>(CPayslipDlg::kPreviewButton)->isDefault());

    QCOMPARE(TextOf(*dlg, CPayslipDlg::kYearBox), QStringLiteral("2026"));
    QCOMPARE(TextOf(*dlg, CPayslipDlg::kMonthBox), QStringLiteral("3"));
    CMultiColumnCombo* picker = Combo(*dlg, CPayslipDlg::kDepartmentPicker);
    QStringList names;
    for (int i = 0; i < picker->count(); ++i) names << picker->RowText(i, 1);
    QCOMPARE(names, (QStringList{"全部", "人事部", "技术部", "后勤部"}));
    QCOMPARE(picker->currentIndex(), 0);
    SaveShot(dlg->grab(), "payslip_screen.png");

    // No salary rows yet: the current month.
    TestDatabase empty(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(empty);
    auto fresh = OpenScreen<CPayslipDlg>(empty.Connection());
    QCOMPARE(TextOf(*fresh, CPayslipDlg::kYearBox), QString::number(QDate::currentDate().year()));
    QCOMPARE(TextOf(*fresh, CPayslipDlg::kMonthBox), QString::number(QDate::currentDate().month()));
    QCOMPARE(Combo(*fresh, CPayslipDlg::kDepartmentPicker)->count(), 1);
}

void TestPayslip::warnings_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("warning");
    QTest::newRow("both empty") << ""
                                << " "
                                << ""
                                << "年不能为空！月不能为空！";
    QTest::newRow("year text, month empty") << "二〇二六"
                                            << ""
                                            << ""
                                            << "月不能为空！年必须是整数！";
    QTest::newRow("fraction year, month 13") << "2026.5"
                                             << "13"
                                             << ""
                                             << "年必须是整数！月必须是1到12的整数！";
    QTest::newRow("month 0") << "2026"
                             << "0"
                             << ""
                             << "月必须是1到12的整数！";
    QTest::newRow("month beyond 32 bits") << "2026"
                                          << "4294967299"
                                          << ""
                                          << "月必须是1到12的整数！";
    QTest::newRow("month without rows") << "2026"
                                        << "05"
                                        << ""
                                        << "2026年5月没有工资记录！";
    QTest::newRow("department without rows") << "2026"
                                             << "3"
                                             << "后勤部"
                                             << "2026年3月后勤部没有工资记录！";
}

void TestPayslip::warnings()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, department);
    QFETCH(QString, warning);
    TestDatabase db(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(SeedSalaries(db));
    auto dlg = OpenScreen<CPayslipDlg>(db.Connection());
    Type(*dlg, CPayslipDlg::kYearBox, year);
    Type(*dlg, CPayslipDlg::kMonthBox, month);
    SetDepartment(*dlg, department);
    MessageRecorder boxes;
    for (int button : {CPayslipDlg::kPreviewButton, CPayslipDlg::kPrintButton, CPayslipDlg::kSavePdfButton}) {
        // Nothing may open: a window that does is recorded and closed.
        QString opened;
        const ModalWatch watch(dlg.get(), [&](QWidget* w) { opened = w->metaObject()->className(), w->close(); });
        Press(*dlg, button);
        QCOMPARE(opened, QString());
    }
    QCOMPARE(boxes.Texts(), QStringList(3, warning));
    QCOMPARE(boxes.Requests().front().icon, MessageIcon::Warning);
    QCOMPARE(boxes.Requests().front().caption, QStringLiteral("人事管理系统 "));
}

void TestPayslip::pdfHoldsEveryRow_data()
{
    QTest::addColumn<DbEngine>("engine");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("fileName");
    for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
        const QByteArray n = TestDatabase::EngineName(e).toLatin1();
        QTest::newRow(n + " all") << e << "" << QList<int>{1001, 1002, 1003, 1004, 9999} << "工资条-2026-03.pdf";
        QTest::newRow(n + " one department") << e << "技术部" << QList<int>{1002, 1003} << "工资条-2026-03-技术部.pdf";
    }
}

void TestPayslip::pdfHoldsEveryRow()
{
    QFETCH(DbEngine, engine);
    QFETCH(QString, department);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, fileName);
    TestDatabase db(engine);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(SeedSalaries(db));
    auto dlg = OpenScreen<CPayslipDlg>(db.Connection());
    SetDepartment(*dlg, department);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("slips.pdf");
    MessageRecorder boxes;
    const SaveDialogSeen seen = SaveVia(
        dlg.get(), [&] { QTest::mouseClick(dlg->Control(CPayslipDlg::kSavePdfButton), Qt::LeftButton); }, pdf);
    QCOMPARE(seen.title, QStringLiteral("保存为PDF"));
    QCOMPARE(seen.name, fileName);
    QVERIFY(seen.nameFocused);
    QCOMPARE(seen.filter, QStringLiteral("PDF 文件 (*.pdf)"));
    QCOMPARE(boxes.Texts(), QStringList{"已保存：" + pdf});
    QCOMPARE(QFileInfo(pdf).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    if (!ShotDir().isEmpty())
        QFile::copy(pdf, QDir(ShotDir()).filePath(QStringLiteral("payslips-%1.pdf").arg(numbers.size())));

    const QStringList words = PdfWords(pdf);
    QCOMPARE(words.count("2026年3月工资条"), numbers.size());
    const QMap<int, QString> names = {{1001, "张三"}, {1002, "李四"}, {1003, "王五"}, {1004, "赵六"}};
    for (int number : {1001, 1002, 1003, 1004, 9999}) {
        const bool listed = numbers.contains(number);
        QCOMPARE(words.contains(QString::number(number)), listed);
        if (names.contains(number)) QCOMPARE(words.contains(names[number]), listed);
        // Each figure alone, with two decimals.
        for (const QString& figure : Figures(number)) QVERIFY2(words.contains(figure) == listed, qPrintable(figure));
    }
    QVERIFY(!words.contains("0.00"));  // 1003's NULL income tax stays blank
    QVERIFY(words.contains("第1页") && words.contains("共1页"));
    // The Song face travels inside the file.
    const QString fonts = PdfTool("pdffonts", {pdf});
    QVERIFY2(fonts.contains("UMing") && !fonts.contains(QRegularExpression(" no +(yes|no) +(yes|no) +\\d")),
             qPrintable(fonts));
}

void TestPayslip::blocksStayWholeAcrossPages()
{
    TestDatabase db(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(db);
    for (int n = 1; n <= 12; ++n)
        QVERIFY(db.Exec(QStringLiteral("insert into 工资 values (%1, 2026, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, %2)")
                            .arg(2000 + n)
                            .arg(5000 + n)));
    auto dlg = OpenScreen<CPayslipDlg>(db.Connection());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("april");  // the suffix comes from the dialog
    MessageRecorder boxes;
    SaveVia(
        dlg.get(), [&] { Press(*dlg, CPayslipDlg::kSavePdfButton); }, pdf);
    QCOMPARE(boxes.Texts(), QStringList{"已保存：" + pdf + ".pdf"});

    const int pages =
        PdfTool("pdfinfo", {pdf + ".pdf"}).section(QRegularExpression("Pages:\\s+"), 1).section(u'\n', 0, 0).toInt();
    QVERIFY(pages > 1);
    QMap<int, int> pageOf;  // 员工号 -> page
    for (int page = 1; page <= pages; ++page) {
        const QStringList words = PdfWords(pdf + ".pdf", page);
        QVERIFY(words.contains(QStringLiteral("第%1页").arg(page)) &&
                words.contains(QStringLiteral("共%1页").arg(pages)));
        for (int n = 1; n <= 12; ++n) {
            if (!words.contains(QString::number(2000 + n))) continue;
            QVERIFY(!pageOf.contains(n));
            pageOf[n] = page;
            // The number and the last figure of its block on the same page.
            QVERIFY(words.contains(QStringLiteral("%1.00").arg(5000 + n)));
        }
    }
    QCOMPARE(pageOf.size(), 12);
    QVERIFY(std::is_sorted(pageOf.begin(), pageOf.end()));
    QProcess render;
    render.start("pdftoppm", {"-r", "40", "-png", pdf + ".pdf", dir.filePath("page")});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(QDir(dir.path()).entryList({"page*.png"}).size(), pages);
}

// A month with many items and a separately taxed bonus: each item and the bonus tax are on the slip, none cut off,
// and the blocks still fit whole on their pages.
void TestPayslip::everyItemIsPrinted()
{
    const QStringList items{"绩效奖金 +1000.00",
                            "岗位津贴 +500.00",
                            "交通补贴 +300.00",
                            "餐费补贴 +200.00",
                            "全年一次性奖金（单独计税） +36001.00",
                            "年终奖个税 −3390.10",
                            "其他扣款 −200.00"};
    std::vector<PayslipRow> rows;
    for (int n = 1; n <= 9; ++n)
        rows.push_back({QString::number(1000 + n),
                        "员工",
                        "技术部",
                        {"12000.00", "981.07", "245.27", "61.32", "0.00", "0.00", "1471.60", "18.39", "3571.32",
                         QStringLiteral("%1.00").arg(40000 + n)},
                        "0.00",
                        "49801.00",
                        {},
                        n == 1 ? items.join("，") : items.first(),
                        "养老保险 12263.33×8%=981.07"});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("items.pdf");
    QVERIFY(WritePdfFile(CPayslipDocument(2027, 1, rows), pdf));
    const QStringList words = PdfWords(pdf);
    const QString text = words.join(QString());
    for (QString item : items) QVERIFY2(text.contains(item.remove(u' ')), qPrintable(item));
    for (int n = 1; n <= 9; ++n) QVERIFY(words.contains(QStringLiteral("%1.00").arg(40000 + n)));
    const int pages =
        PdfTool("pdfinfo", {pdf}).section(QRegularExpression("Pages:\\s+"), 1).section(u'\n', 0, 0).toInt();
    for (int page = 1; page <= pages; ++page) {
        // A block's number and its last row (the contributions) on the same page.
        const QStringList onPage = PdfWords(pdf, page);
        for (int n = 1; n <= 9; ++n)
            QCOMPARE(onPage.contains(QString::number(1000 + n)),
                     onPage.contains(QStringLiteral("%1.00").arg(40000 + n)));
    }
}

void TestPayslip::unwritablePathLeavesNoFile()
{
    TestDatabase db(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(SeedSalaries(db));
    auto dlg = OpenScreen<CPayslipDlg>(db.Connection());
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder that does not exist, and a "folder" that is a file (root writes everywhere else).
    for (const QString& path : {dir.filePath("missing/slips.pdf"), dir.filePath("plain/slips.pdf")}) {
        MessageRecorder boxes;
        SaveVia(
            dlg.get(), [&] { Press(*dlg, CPayslipDlg::kSavePdfButton); }, path);
        QCOMPARE(boxes.Texts(), QStringList{"无法写入文件：" + path});
        QCOMPARE(boxes.Requests().front().icon, MessageIcon::Error);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"plain"});
}

void TestPayslip::previewAndPrintOpen_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("preview") << int(CPayslipDlg::kPreviewButton) << "QPrintPreviewDialog";
    QTest::newRow("print") << int(CPayslipDlg::kPrintButton) << "QPrintDialog";
}

void TestPayslip::previewAndPrintOpen()
{
    QFETCH(int, button);
    QFETCH(QString, window);
    TestDatabase db(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(SeedSalaries(db));
    auto dlg = OpenScreen<CPayslipDlg>(db.Connection());
    MessageRecorder boxes;
    QString opened, title;
    int pages = -1;
    const ModalWatch watch(dlg.get(), [&](QWidget* w) {
        opened = w->metaObject()->className();
        title = w->windowTitle();
        if (auto* preview = w->findChild<QPrintPreviewWidget*>()) {
            pages = preview->pageCount();
            SaveShot(w->grab(), "payslip_preview.png");
        }
        QTest::keyClick(w, Qt::Key_Escape);
        if (w->isVisible()) w->close();
    });
    Press(*dlg, button);
    QCOMPARE(opened, window);
    if (window == "QPrintPreviewDialog") {
        QCOMPARE(title, QStringLiteral("工资条预览"));
        QCOMPARE(pages, 1);
    }
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(boxes.Texts().isEmpty());
}

void TestPayslip::queryListSavesAsPdf()
{
    TestDatabase db(DbEngine::Sqlite);
    QUORVAN_REQUIRE_DATABASE(db);
    QVERIFY(SeedSalaries(db));
    auto dlg = OpenScreen<CAttendanceSalaryQueryDlg>(db.Connection());
    CListView* list = ListOf(*dlg);
    QTemporaryDir dir;

    // Chooses an entry of the list's context menu, opened by a right click or the Menu key.
    QStringList entries;
    auto choose = [&](const QString& entry, bool byKey) {
        QTimer::singleShot(50, [&, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            entries.clear();
            for (QAction* a : menu->actions()) {
                entries << a->text();
                if (a->text() == entry) menu->setActiveAction(a);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        if (byKey) {
            // The Menu key as the platform delivers it: a keyboard context menu event for the focus widget.
            list->setFocus();
            const QPoint at = list->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent key(QContextMenuEvent::Keyboard, at, list->mapToGlobal(at));
            QApplication::sendEvent(list, &key);
        } else {
            // Through the window, as the platform delivers it: that makes the context menu event.
            QTest::mouseClick(dlg->windowHandle(), Qt::RightButton, {},
                              list->viewport()->mapTo(dlg.get(), QPoint(20, 20)));
        }
    };

    // Before any rows, also on the disabled list of a query that found none.
    MessageRecorder boxes;
    Type(*dlg, IDC_YEAR, "1999");
    Press(*dlg, CQueryDlg::kQueryButton);
    QVERIFY(!list->isEnabled());
    choose("保存为PDF...", false);
    QCOMPARE(entries, (QStringList{"复制", "", "预览...", "打印...", "保存为PDF..."}));
    QCOMPARE(boxes.Texts(), QStringList{"列表中没有数据！"});

    Type(*dlg, IDC_YEAR, "2026");
    Type(*dlg, IDC_MONTH, "3");
    Press(*dlg, CQueryDlg::kQueryButton);
    QCOMPARE(list->RowCount(), 5);
    boxes.Clear();
    const QString pdf = dir.filePath("list.pdf");
    const SaveDialogSeen seen = SaveVia(
        dlg.get(), [&] { choose("保存为PDF...", true); }, pdf);
    QCOMPARE(seen.name, QStringLiteral("考勤工资查询.pdf"));
    QCOMPARE(boxes.Texts(), QStringList{"已保存：" + pdf});

    const QStringList words = PdfWords(pdf);
    QVERIFY(words.contains("考勤工资查询"));
    QVERIFY(words.contains(QDate::currentDate().toString("yyyy-MM-dd")));
    for (const char* title : {"员工号", "员工名称", "现部门", "基本工资", "税后工资", "出差天数"})
        QVERIFY2(words.contains(QString::fromUtf8(title)), title);
    for (int r = 0; r < list->RowCount(); ++r)
        for (int c = 0; c < list->ColumnCount(); ++c)
            if (!list->ItemText(r, c).isEmpty())
                QVERIFY2(words.contains(list->ItemText(r, c)), qPrintable(list->ItemText(r, c)));
    // Nineteen columns do not fit a portrait page.
    QVERIFY(PdfTool("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+842 x 595")));
}

// Forty columns are shrunk onto a landscape page; every page repeats the titles.
void TestPayslip::wideLongListRepeatsTitles()
{
    QStringList titles;
    for (int c = 1; c <= 40; ++c) titles << QStringLiteral("列%1").arg(c, 2, 10, QLatin1Char('0'));
    std::vector<QStringList> rows;
    for (int r = 1; r <= 150; ++r) {
        QStringList row;
        for (int c = 1; c <= 40; ++c) row << QStringLiteral("r%1c%2").arg(r).arg(c);
        rows.push_back(row);
    }
    const CListDocument document("宽表", "2026-03-05", titles, rows);
    QCOMPARE(document.PageLayout().orientation(), QPageLayout::Landscape);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wide.pdf");
    QVERIFY(WritePdfFile(document, pdf));
    const int pages =
        PdfTool("pdfinfo", {pdf}).section(QRegularExpression("Pages:\\s+"), 1).section(u'\n', 0, 0).toInt();
    QVERIFY(pages > 1);
    int listed = 0;
    for (int page = 1; page <= pages; ++page) {
        const QStringList words = PdfWords(pdf, page);
        for (const QString& title : titles)
            QVERIFY2(words.contains(title), qPrintable(QStringLiteral("%1 on page %2").arg(title).arg(page)));
        for (int r = 1; r <= 150; ++r) listed += words.contains(QStringLiteral("r%1c40").arg(r));
    }
    QCOMPARE(listed, 150);  // each row once, its last column on the page too
}

QTEST_MAIN(TestPayslip)
#include "test_payslip.moc"
