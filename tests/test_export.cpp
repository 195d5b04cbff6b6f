// The workbook export against a real LibreOffice: every written workbook is
// opened again through the plugin and its cells and borders are read back.

#include "base/WorkFolder.h"
#include "controls/ListView.h"
#include "app/MainMenu.h"
#include "controls/ExportProgress.h"
#include "office/CalcSession.h"
#include "office/ExcelSheet.h"
#include "office/WarmOffice.h"
#include "screens/query/WorkbookExport.h"
#include "tests/support/AdminRun.h"
#include "tests/support/FormulaTexts.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <map>

#include <signal.h>

namespace {

// The folder with the plugin, quorvan-admin and the two pictures. If the variable is unset this is
// empty, RealPlugin() becomes a path in the root folder, and initTestCase() skips when no file is
// there.
QString RunDir() { return qEnvironmentVariable("QUORVAN_RUN_DIR"); }
QString RealPlugin() { return RunDir() + QStringLiteral("/libquorvan-calc.so"); }

struct CellState
{
    int kind = -1;
    QString text;
    CCalcSession::Borders borders;
    bool Framed() const
    {
        if (!borders.ok) return false;
        for (int i = 0; i < 4; ++i)
            if (borders.widths[i] <= 0 || borders.colors[i] != 0) return false;
        return true;
    }
    bool Bare() const
    {
        if (!borders.ok) return false;
        for (int w : borders.widths)
            if (w != 0) return false;
        return true;
    }
};

// The first worksheet of a workbook as the office reads it: rows 1 to 8, columns A to G.
struct Sheet
{
    bool ok = false;
    QString error;
    int lastRow = 0, lastColumn = 0;
    std::map<std::pair<int, int>, CellState> cells;
    int boldB2 = -1;
    // Uses map::at, which throws for a place outside rows 1 to 8 and columns 1 to 7, and for a
    // sheet that was not read. Tests therefore check ok before they look at cells.
    const CellState& At(int row, int column) const { return cells.at({row, column}); }
};

Sheet ReadSheet(const QString& path)
{
    Sheet sheet;
    CCalcSession session;
    if (session.Load() != QC_OK || session.Start() != QC_OK || session.Open(path) != QC_OK ||
        session.SelectSheet(1) != QC_OK) {
        sheet.error = session.Error();
        return sheet;
    }
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 7; ++c) {
            CellState cell;
            const auto content = session.Cell(r, c);
            cell.kind = content.kind;
            cell.text = content.text;
            cell.borders = session.CellBorders(r, c);
            sheet.cells[{r, c}] = cell;
        }
    }
    sheet.boldB2 = session.CellBold(2, 2);
    sheet.ok = session.UsedArea(sheet.lastRow, sheet.lastColumn);
    session.CloseDocument();
    session.Quit();
    return sheet;
}

// The office processes that this test started (their profiles lie under tempRoot).
QStringList OfficeProcesses(const QString& tempRoot)
{
    QStringList found;
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        QFile cmdline(proc.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(tempRoot.toUtf8() + "/quorvan-calc-"))
            found << QFileInfo(proc.filePath()).fileName();
    }
    found.sort();
    return found;
}

QStringList Profiles(const QString& tempRoot)
{
    return QDir(tempRoot).entryList({QStringLiteral("quorvan-calc-*")}, QDir::Dirs);
}

// Whether the office of the program has taken its connection: a connected
// socket on the UNO pipe that the program named after itself.
bool OfficeConnected(qint64 programPid)
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly)) return false;
    const QByteArray pipe = "quorvan-calc-" + QByteArray::number(programPid) + '-';
    for (const QByteArray& line : sockets.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[5] == "03" && fields[7].contains(pipe))  // 03: connected
            return true;
    }
    return false;
}

// Office processes and profiles that this test started and that are still around.
QStringList Leftovers(const QString& tempRoot)
{
    QStringList found;
    for (const QString& dir : Profiles(tempRoot)) found << QStringLiteral("profile ") + dir;
    for (const QString& pid : OfficeProcesses(tempRoot)) found << QStringLiteral("process ") + pid;
    return found;
}

// Leftovers once up to ms have passed for them to go.
QStringList LeftoversAfter(const QString& tempRoot, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QStringList found = Leftovers(tempRoot);
    while (!found.isEmpty() && timer.elapsed() < ms) {
        QTest::qWait(50);
        found = Leftovers(tempRoot);
    }
    return found;
}

// rows x 19 texts, each naming its place.
std::vector<QStringList> NumberedRows(int count)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < 19; ++c) row << QStringLiteral("行%1列%2").arg(r).arg(c);
        rows.push_back(row);
    }
    return rows;
}

// Empty when the workbook holds exactly these rows from B3 on, each cell framed.
QString CheckRows(const QString& path, const std::vector<QStringList>& rows)
{
    CCalcSession session;
    if (session.Load() != QC_OK || session.Start() != QC_OK || session.Open(path) != QC_OK ||
        session.SelectSheet(1) != QC_OK)
        return session.Error();
    QString problem;
    for (size_t r = 0; r < rows.size() && problem.isEmpty(); ++r) {
        for (int c = 0; c < rows[r].size() && problem.isEmpty(); ++c) {
            const int row = int(r) + 3, column = c + 2;
            const auto cell = session.Cell(row, column);
            if (cell.text != rows[r][c])
                problem = QStringLiteral("%1 holds \"%2\"").arg(CExcelSheet::CellName(row, column), cell.text);
        }
    }
    const CCalcSession::Borders last =
        session.CellBorders(int(rows.size()) + 2, rows.empty() ? 2 : int(rows.back().size()) + 1);
    if (problem.isEmpty() && !rows.empty() && (!last.ok || last.widths[1] <= 0 || last.widths[3] <= 0))
        problem = QStringLiteral("the last cell has no frame");
    session.CloseDocument();
    session.Quit();
    return problem;
}

}  // namespace

class TestExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;                // TMPDIR of the office sessions: leftovers show here
    QTemporaryDir* m_program = nullptr;  // the program folder of one test
    // Folders the export asked to open. The opener set in initTestCase() records them here instead
    // of showing them, and init() empties the list for the next test.
    std::vector<QUrl> m_opened;
    // Put back in cleanupTestCase(), because the recording opener holds a pointer to this object.
    FolderOpener m_previousOpener;

    QString Folder() const { return m_program->path(); }
    QString Output(const QString& file) const { return Folder() + QStringLiteral("/print/") + file; }
    void InstallTemplate(const QString& file)
    {
        QDir().mkpath(Folder() + QStringLiteral("/printmod"));
        QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("QUORVAN_SOURCE_DIR")) + QStringLiteral("/printmod/") + file,
                            Folder() + QStringLiteral("/printmod/") + file));
    }
    QString CompletionText(const QString& file) const
    {
        return QStringLiteral("打印数据已经输出到\n") + Output(file) + QStringLiteral("\n中了.");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", m_temp.path().toUtf8());
        // As in the program: the plugin ignores SIGPIPE only while nothing handles it, and
        // QtTest's crash handler does, so a write to an office killed here would end the test.
        ::signal(SIGPIPE, SIG_IGN);
        if (!QFileInfo::exists(RealPlugin())) QSKIP("the spreadsheet plugin was not built (no LibreOffice SDK)");
        m_previousOpener = SetFolderOpener([this](const QUrl& url) { m_opened.push_back(url); });
    }
    void cleanupTestCase() { SetFolderOpener(m_previousOpener); }

    void init()
    {
        qputenv("QUORVAN_CALC_PLUGIN", RealPlugin().toUtf8());
        qunsetenv("QUORVAN_SOFFICE");
        qunsetenv("QUORVAN_CALC_TIMEOUT_MS");
        m_program = new QTemporaryDir;
        m_opened.clear();
    }
    void cleanup()
    {
        delete m_program;
        m_program = nullptr;
        // Whatever happened, every office process ended and its profile is gone.
        QCOMPARE(Leftovers(m_temp.path()), QStringList());
    }

    void cellName_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::newRow("B3") << 3 << 2 << "B3";
        QTest::newRow("Z10") << 10 << 26 << "Z10";
        QTest::newRow("AA1") << 1 << 27 << "AA1";
        QTest::newRow("AZ") << 7 << 52 << "AZ7";
        QTest::newRow("BA") << 7 << 53 << "BA7";
        QTest::newRow("ZZ") << 1000 << 702 << "ZZ1000";
        QTest::newRow("ZZ1 is the last column") << 1 << 702 << "ZZ1";
        QTest::newRow("column 703") << 1 << 703 << "";
        QTest::newRow("column 0") << 1 << 0 << "";
        QTest::newRow("column INT_MIN") << 1 << INT_MIN << "";
        QTest::newRow("column INT_MAX") << 1 << INT_MAX << "";
        QTest::newRow("row 0") << 0 << 1 << "";
        QTest::newRow("row -1") << -1 << 1 << "";
    }
    void cellName()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, name);
        QCOMPARE(CExcelSheet::CellName(row, column), name);
    }

    // The texts that the CSV writers guard with an apostrophe, and texts that a
    // reader of cells might trim, split or take for numbers, dates or truth
    // values, go into a workbook as the texts they are.
    void formulaTextsStayTexts()
    {
        InstallTemplate(QStringLiteral("ghhd.xls"));
        std::vector<QStringList> rows;
        for (qsizetype i = 0; i < kFormulaTexts.size(); i += 4) rows.push_back(kFormulaTexts.mid(i, 4));
        while (rows.back().size() < 4) rows.back() << QString();
        rows.push_back({QStringLiteral("  两端空格  "), QStringLiteral("甲\n乙"), QStringLiteral("'007"),
                        QStringLiteral("\"引号\"")});
        rows.push_back({QStringLiteral("a,b"), QStringLiteral("1e5"), QStringLiteral("TRUE"), QStringLiteral("0.50")});
        rows.push_back(
            {QStringLiteral("2010/1/1"), QStringLiteral("12:30"), QStringLiteral("50%"), QStringLiteral("\"")});
        MessageRecorder messages;
        QVERIFY(ExportRowsToWorkbook(rows, QStringLiteral("ghhd.xls"), 4, Folder()));
        const Sheet after = ReadSheet(Output(QStringLiteral("ghhd.xls")));
        QVERIFY2(after.ok, qPrintable(after.error));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) {
                const QString expected = QString(rows[r][c]).replace(u'\r', u'\n');  // the office keeps CR as LF
                const CellState& cell = after.At(int(r) + 3, c + 2);
                QCOMPARE(cell.text, expected);
                QCOMPARE(cell.kind, expected.isEmpty() ? int(QC_CELL_EMPTY) : int(QC_CELL_TEXT));
            }
    }

    // 2 x 4 into B3:E4, each cell framed; texts stay texts; nothing else changes.
    // The print folder does not exist before: the export makes it.
    void writesRowsFromB3WithBorders()
    {
        InstallTemplate(QStringLiteral("ghhd.xls"));
        const std::vector<QStringList> rows = {
            {QStringLiteral("张三"), QStringLiteral("007"), QStringLiteral("1001"), QStringLiteral("工会活动记录")},
            {QStringLiteral("李四"), QStringLiteral("2010-01-01"), QStringLiteral("=1+1"), QString()}};
        MessageRecorder messages;
        QVERIFY(ExportRowsToWorkbook(rows, QStringLiteral("ghhd.xls"), 4, Folder()));

        QCOMPARE(messages.Texts(), QStringList{CompletionText(QStringLiteral("ghhd.xls"))});
        const MessageRequest& box = messages.Requests().front();
        QCOMPARE(box.caption, QStringLiteral("人事管理系统 "));
        QCOMPARE(box.icon, MessageIcon::Information);
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(m_opened.size(), size_t(1));
        QCOMPARE(m_opened.front(), QUrl::fromLocalFile(Folder() + QStringLiteral("/print")));

        const Sheet before = ReadSheet(Folder() + QStringLiteral("/printmod/ghhd.xls"));
        const Sheet after = ReadSheet(Output(QStringLiteral("ghhd.xls")));
        QVERIFY2(after.ok, qPrintable(after.error));
        QVERIFY2(before.ok, qPrintable(before.error));
        for (int r = 3; r <= 4; ++r) {
            for (int c = 2; c <= 5; ++c) {
                const CellState& cell = after.At(r, c);
                const QString expected = rows[r - 3][c - 2];
                QCOMPARE(cell.text, expected);
                QCOMPARE(cell.kind, expected.isEmpty() ? int(QC_CELL_EMPTY) : int(QC_CELL_TEXT));
                QVERIFY2(cell.Framed(),
                         qPrintable(QStringLiteral("no thin black frame at %1").arg(CExcelSheet::CellName(r, c))));
            }
        }
        // Outside B3:E4 the sheet is the template's.
        for (int r = 1; r <= 8; ++r) {
            for (int c = 1; c <= 7; ++c) {
                if (r >= 3 && r <= 4 && c >= 2 && c <= 5) continue;
                const QString at = CExcelSheet::CellName(r, c);
                QCOMPARE(after.At(r, c).text, before.At(r, c).text);
                QCOMPARE(after.At(r, c).kind, before.At(r, c).kind);
                QVERIFY2(after.At(r, c).Bare(), qPrintable(QStringLiteral("border at ") + at));
            }
        }
        QCOMPARE(after.At(1, 2).text, QStringLiteral("工会活动查询"));
        QCOMPARE(after.At(2, 2).text, QStringLiteral("员工名称"));
        QCOMPARE(after.boldB2, 1);
        QCOMPARE(after.lastRow, 4);
        QCOMPARE(after.lastColumn, 5);
        // The workbook holds personal data: its owner's alone.
        QCOMPARE(QFileInfo(Output(QStringLiteral("ghhd.xls"))).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // Every export starts from the template: a shorter one leaves no rows of the
    // one before, and an empty list writes no data but still reports completion.
    void eachExportStartsFromTheTemplate()
    {
        InstallTemplate(QStringLiteral("ghhd.xls"));
        std::vector<QStringList> five;
        for (int r = 0; r < 5; ++r)
            five.push_back(
                {QStringLiteral("甲%1").arg(r), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        MessageRecorder messages;
        QVERIFY(ExportRowsToWorkbook(five, QStringLiteral("ghhd.xls"), 4, Folder()));
        QVERIFY(ExportRowsToWorkbook(
            {{QStringLiteral("乙"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}},
            QStringLiteral("ghhd.xls"), 4, Folder()));
        Sheet sheet = ReadSheet(Output(QStringLiteral("ghhd.xls")));
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.At(3, 2).text, QStringLiteral("乙"));
        QCOMPARE(sheet.lastRow, 3);
        for (int r = 4; r <= 8; ++r)
            for (int c = 2; c <= 5; ++c) {
                QCOMPARE(sheet.At(r, c).kind, int(QC_CELL_EMPTY));
                QVERIFY(sheet.At(r, c).Bare());
            }

        QVERIFY(ExportRowsToWorkbook({}, QStringLiteral("ghhd.xls"), 4, Folder()));
        sheet = ReadSheet(Output(QStringLiteral("ghhd.xls")));
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.lastRow, 2);
        QCOMPARE(sheet.At(3, 2).kind, int(QC_CELL_EMPTY));
        QCOMPARE(messages.Texts(), QStringList(3, CompletionText(QStringLiteral("ghhd.xls"))));
        QCOMPARE(m_opened.size(), size_t(3));
    }

    // The screens' entry: the list's first columnCount columns, read as shown. In a
    // working folder the template comes from the data folder, which stays as it
    // was, and the workbook goes to <folder>/print, named with links resolved.
    void exportsTheListIntoTheWorkFolder()
    {
        const QString templ = DataFolder() + QStringLiteral("/printmod/gszy.xls");
        QFile templateFile(templ);
        QVERIFY2(templateFile.open(QIODevice::ReadOnly), qPrintable(templ));
        const QByteArray templateBytes = templateFile.readAll();
        templateFile.close();
        // The folder as the operator reached it, through a link.
        const QString real = Folder() + QStringLiteral("/real");
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, Folder() + QStringLiteral("/link")));
        SetWorkFolder(Folder() + QStringLiteral("/link"));
        const QString output = real + QStringLiteral("/print/gszy.xls");
        CListView list;
        for (int c = 0; c < 3; ++c) list.InsertColumn(c, QStringLiteral("列%1").arg(c), 60);
        list.SetRows({{QStringLiteral("1001"), QStringLiteral("王五"), QStringLiteral("不输出")}});

        MessageRecorder messages;
        ExportListToWorkbook(list, QStringLiteral("gszy.xls"), 2);
        SetWorkFolder(QString());
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("打印数据已经输出到\n") + output + QStringLiteral("\n中了.")});
        QCOMPARE(m_opened, std::vector<QUrl>{QUrl::fromLocalFile(real + QStringLiteral("/print"))});
        QVERIFY(templateFile.open(QIODevice::ReadOnly));
        QCOMPARE(templateFile.readAll(), templateBytes);
        const Sheet sheet = ReadSheet(output);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.At(3, 2).text, QStringLiteral("1001"));
        QCOMPARE(sheet.At(3, 2).kind, int(QC_CELL_TEXT));
        QCOMPARE(sheet.At(3, 3).text, QStringLiteral("王五"));
        QCOMPARE(sheet.At(3, 4).kind, int(QC_CELL_EMPTY));
        QVERIFY(sheet.At(3, 4).Bare());
    }

    // Failures: one box naming what went wrong, no completion message, no folder
    // opened; the office (if it was started) is ended (checked in cleanup()).
    void failures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("template missing") << "no-template"
                                          << "找不到打印模板\n%1/printmod/ghhd.xls";
        QTest::newRow("workbook damaged") << "damaged"
                                          << "无法打开工作簿\n%1/print/ghhd.xls";
        QTest::newRow("no office program") << "soffice=/nonexistent/soffice"
                                           << "无法启动Excel服务器!";
        QTest::newRow("office ends at once") << "soffice=/bin/false"
                                             << "无法启动Excel服务器!";
        QTest::newRow("office never answers") << "hang"
                                              << "无法启动Excel服务器!";
        QTest::newRow("plugin absent") << "plugin=/nonexistent/libquorvan-calc.so"
                                       << "无法初始化COM的动态连接库!";
        QTest::newRow("plugin not a library") << "plugin=template"
                                              << "无法初始化COM的动态连接库!";
    }
    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        if (setup != QLatin1String("no-template")) InstallTemplate(QStringLiteral("ghhd.xls"));
        if (setup == QLatin1String("damaged")) {
            QFile file(Folder() + QStringLiteral("/printmod/ghhd.xls"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
        } else if (setup == QLatin1String("hang")) {
            // Runs with the office's arguments (so cleanup() sees it if it survives) and never answers.
            const QString script = Folder() + QStringLiteral("/hanging-soffice");
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nwhile :; do sleep 1; done\n");
            file.close();
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("QUORVAN_SOFFICE", script.toUtf8());
            qputenv("QUORVAN_CALC_TIMEOUT_MS", "500");  // it never answers: any wait ends the same
        } else if (setup.startsWith(QLatin1String("soffice="))) {
            qputenv("QUORVAN_SOFFICE", setup.mid(8).toUtf8());
        } else if (setup == QLatin1String("plugin=template")) {
            qputenv("QUORVAN_CALC_PLUGIN", (Folder() + QStringLiteral("/printmod/ghhd.xls")).toUtf8());
        } else if (setup.startsWith(QLatin1String("plugin="))) {
            qputenv("QUORVAN_CALC_PLUGIN", setup.mid(7).toUtf8());
        }

        MessageRecorder messages;
        QVERIFY(!ExportRowsToWorkbook({{QStringLiteral("张三"), QStringLiteral("007"), QString(), QString()}},
                                      QStringLiteral("ghhd.xls"), 4, Folder()));
        QCOMPARE(messages.Texts().size(), 1);
        if (message.contains(QLatin1String("%1"))) {
            // The file named, then what the office said.
            const QString expected = QString(message).replace(QLatin1String("%1"), Folder());
            QVERIFY2(messages.Texts().front().startsWith(expected), qPrintable(messages.Texts().front()));
        } else {
            QCOMPARE(messages.Texts().front(), message);
        }
        QCOMPARE(messages.Requests().front().caption, QStringLiteral("Quorvan"));
        QVERIFY(m_opened.empty());
    }

    // The progress window cannot be sent away: Esc and close requests leave it
    // up, and the export goes on to write every cell.
    void progressWindowStaysUp()
    {
        InstallTemplate(QStringLiteral("kqgz.xls"));
        const std::vector<QStringList> rows = NumberedRows(40);
        QWidget owner;  // a screen to stand over, as on a query screen
        owner.show();
        owner.activateWindow();
        QStringList seen;  // what the window showed after each attempt
        QPointer<CExportProgress> progress;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (progress) return;
            progress = qobject_cast<CExportProgress*>(QApplication::activeModalWidget());
            if (!progress || !progress->isVisible()) {
                progress = nullptr;
                return;
            }
            seen << progress->windowTitle() << progress->Text();
            QVERIFY(!progress->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QTest::keyClick(progress, Qt::Key_Escape);
            seen << QStringLiteral("Esc: %1").arg(progress && progress->isVisible());
            progress->close();
            seen << QStringLiteral("close: %1").arg(progress && progress->isVisible());
            QCloseEvent request;  // as the window manager's close button sends it
            QCoreApplication::sendEvent(progress->windowHandle(), &request);
            seen << QStringLiteral("window close: %1").arg(progress && progress->isVisible());
        });
        poll.start();
        MessageRecorder messages;
        QVERIFY(ExportRowsToWorkbook(rows, QStringLiteral("kqgz.xls"), 19, Folder()));
        poll.stop();
        // The window is first caught while the office starts, or on a busy machine a step later.
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[0], QStringLiteral("人事管理系统 "));
        QVERIFY2(seen[1].startsWith(QStringLiteral("正在")), qPrintable(seen[1]));
        QCOMPARE(seen.mid(2), (QStringList{QStringLiteral("Esc: 1"), QStringLiteral("close: 1"),
                                           QStringLiteral("window close: 1")}));
        QCoreApplication::processEvents();
        QVERIFY(!progress || !progress->isVisible());  // gone with the export
        QCOMPARE(messages.Texts(), QStringList{CompletionText(QStringLiteral("kqgz.xls"))});
        QCOMPARE(CheckRows(Output(QStringLiteral("kqgz.xls")), rows), QString());
    }

    // A kept office serves export after export with one process and one profile;
    // one killed between exports is replaced; ending it leaves nothing (cleanup()).
    void warmOfficeIsSharedAndReplaced()
    {
        InstallTemplate(QStringLiteral("kqgz.xls"));
        MessageRecorder messages;
        CWarmOffice office;
        QCOMPARE(CWarmOffice::Current(), &office);
        office.Start();
        const std::vector<QStringList> first = NumberedRows(3), second = NumberedRows(5);
        QVERIFY(ExportRowsToWorkbook(first, QStringLiteral("kqgz.xls"), 19, Folder()));
        const QStringList processes = OfficeProcesses(m_temp.path());
        QVERIFY(!processes.isEmpty());
        QCOMPARE(Profiles(m_temp.path()).size(), 1);
        QVERIFY(ExportRowsToWorkbook(second, QStringLiteral("kqgz.xls"), 19, Folder()));
        QCOMPARE(OfficeProcesses(m_temp.path()), processes);
        QCOMPARE(Profiles(m_temp.path()).size(), 1);
        QCOMPARE(CheckRows(Output(QStringLiteral("kqgz.xls")), second), QString());

        for (const QString& pid : processes) ::kill(pid.toInt(), SIGKILL);
        QVERIFY(ExportRowsToWorkbook(first, QStringLiteral("kqgz.xls"), 19, Folder()));
        QCOMPARE(CheckRows(Output(QStringLiteral("kqgz.xls")), first), QString());
        const QStringList replaced = OfficeProcesses(m_temp.path());
        QVERIFY(!replaced.isEmpty());
        for (const QString& pid : replaced) QVERIFY(!processes.contains(pid));
        QCOMPARE(Profiles(m_temp.path()).size(), 1);  // the dead one's is gone
        QCOMPARE(messages.Texts(), QStringList(3, CompletionText(QStringLiteral("kqgz.xls"))));
    }

    // The program started on a query screen has its office; SIGTERM ends the
    // program, and the office and its profile go with it, while it still starts
    // or once it runs.
    //
    // Killed (SIGKILL), the program cannot end it: the office ends with it all the
    // same, and the profile it leaves is removed by the next office that starts.
    void terminationEndsTheOffice_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("signal");
        QTest::newRow("office starting") << false << int(SIGTERM);
        QTest::newRow("office running") << true << int(SIGTERM);
        QTest::newRow("killed while the office starts") << false << int(SIGKILL);
        QTest::newRow("killed while the office runs") << true << int(SIGKILL);
    }
    void terminationEndsTheOffice()
    {
        QFETCH(bool, running);
        QFETCH(int, signal);
        const QString dir = Folder();
        for (const QStringList& args : {QStringList{QStringLiteral("init"), QStringLiteral("--demo")},
                                        QStringList{QStringLiteral("add-operator"), QStringLiteral("admin")}}) {
            const AdminRun admin = Admin(dir, args, QStringLiteral("s3cret pass"));
            QVERIFY2(admin.exitCode == 0, qPrintable(admin.err));
        }
        for (const QString& picture : {QStringLiteral("st.jpg"), QStringLiteral("bk.jpg")})
            QVERIFY(QFile::copy(RunDir() + u'/' + picture, dir + u'/' + picture));
        QProcess program;
        program.setWorkingDirectory(dir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvan-under-test"),
                      {QStringLiteral("--message-log"), dir + QStringLiteral("/messages.log"),
                       QStringLiteral("--log-in"), QStringLiteral("admin:s3cret pass"), QStringLiteral("--open"),
                       QString::number(ID_QUERY_ATTENDANCE_SALARY)});
        QVERIFY(program.waitForStarted());
        // Seen once is enough, and the sighting is kept: QTRY looks again after its wait, and
        // a second look can miss the office while its start script execs the next program
        // (a process's cmdline reads empty in the middle of exec).
        bool seen = false;
        const auto officeSeen = [&] { return seen = seen || !OfficeProcesses(m_temp.path()).isEmpty(); };
        QTRY_VERIFY2_WITH_TIMEOUT(officeSeen() || program.state() != QProcess::Running, "no office was started", 60000);
        QVERIFY2(program.state() == QProcess::Running, "the program ended before its office started");
        if (running) QTRY_VERIFY_WITH_TIMEOUT(OfficeConnected(program.processId()), 60000);
        QCOMPARE(Profiles(m_temp.path()).size(), 1);

        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        const bool ended = program.waitForFinished(10000);
        if (!ended) program.kill(), program.waitForFinished();
        QVERIFY(ended);
        if (signal == SIGKILL) {
            QTRY_COMPARE_WITH_TIMEOUT(OfficeProcesses(m_temp.path()), QStringList(), 10000);
            const QStringList left = Profiles(m_temp.path());
            QCOMPARE(left.size(), 1);
            CCalcSession next;
            QVERIFY2(next.Load() == QC_OK && next.Start() == QC_OK, qPrintable(next.Error()));
            QVERIFY(!Profiles(m_temp.path()).contains(left.front()));
            next.Quit();
        }
        QCOMPARE(LeftoversAfter(m_temp.path(), 2000), QStringList());
        QFile log(dir + QStringLiteral("/messages.log"));
        QVERIFY2(!log.exists(), log.open(QIODevice::ReadOnly) ? log.readAll().constData() : "");  // no box on the way
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
