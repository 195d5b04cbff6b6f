#include "screens/query/WorkbookExport.h"

#include "base/FileSave.h"
#include "base/MessagePresenter.h"
#include "base/WorkFolder.h"
#include "controls/UiHelper.h"

#include "controls/ListView.h"
#include "office/ExcelSheet.h"
#include "controls/ExportProgress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>

namespace {

FolderOpener& CurrentOpener()
{
    static FolderOpener opener;
    return opener;
}

void OpenFolder(const QString& folder)
{
    const QUrl url = QUrl::fromLocalFile(folder);
    if (CurrentOpener()) {
        CurrentOpener()(url);
        return;
    }
    if (qEnvironmentVariable("QUORVAN_NO_OPEN_FOLDER") == QLatin1String("1")) return;
    QDesktopServices::openUrl(url);
}

// While the export runs: a busy cursor and a modal progress window. Every
// message box shown meanwhile lifts both first, so the box is not hidden
// behind the progress window or under the busy cursor.
class CBusyExport
{
public:
    CBusyExport()
    {
        m_previousPresenter = SetMessagePresenter([this](const MessageRequest& request) {
            End();
            return m_previousPresenter ? m_previousPresenter(request) : IDOK;
        });
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursor = true;
        m_progress = new CExportProgress(QStringLiteral("正在输出打印数据..."), QApplication::activeWindow());
        m_progress->show();
        QCoreApplication::processEvents();
    }
    ~CBusyExport()
    {
        End();
        SetMessagePresenter(m_previousPresenter);
    }
    void Step(const QString& text)
    {
        if (m_progress) {
            m_progress->SetText(text);
            QCoreApplication::processEvents();
        }
    }
    void End()
    {
        if (m_cursor) {
            QApplication::restoreOverrideCursor();
            m_cursor = false;
        }
        if (m_progress) {
            m_progress->End();
            m_progress = nullptr;
        }
    }

private:
    MessagePresenter m_previousPresenter;
    QPointer<CExportProgress> m_progress;
    bool m_cursor = false;
};

}  // namespace

FolderOpener SetFolderOpener(FolderOpener opener)
{
    FolderOpener previous = CurrentOpener();
    CurrentOpener() = std::move(opener);
    return previous;
}

namespace {

// The rows to write: how many there are (asked again after each row) and the text of a cell.
struct RowSource
{
    std::function<int()> rowCount;
    std::function<QString(int row, int column)> text;
};

bool ExportToWorkbook(const RowSource& rows, const QString& workbookFile, int columnCount, const QString& dataFolder,
                      const QString& outputFolderGiven)
{
    const QString templatePath = QDir::cleanPath(dataFolder) + QStringLiteral("/printmod/") + workbookFile;

    if (!QFileInfo(templatePath).isFile()) {
        AfxMessageBox(QStringLiteral("找不到打印模板\n%1").arg(QDir::toNativeSeparators(templatePath)));
        return false;
    }
    if (!MakePrivateFolder(outputFolderGiven)) {
        AfxMessageBox(
            QStringLiteral("无法建立文件夹\n%1").arg(QDir::toNativeSeparators(QDir::cleanPath(outputFolderGiven))));
        return false;
    }
    // The box names the file where it really lies, symbolic links resolved.
    const QString outputFolder = QFileInfo(outputFolderGiven).canonicalFilePath();
    const QString outputPath = outputFolder + QStringLiteral("/") + workbookFile;
    // Always start from the template, so that no rows of an earlier, longer export remain.
    if (QFileInfo::exists(outputPath) && !QFile::remove(outputPath)) {
        AfxMessageBox(QStringLiteral("无法替换工作簿\n%1").arg(QDir::toNativeSeparators(outputPath)));
        return false;
    }
    // The copy is the owner's alone (it will hold personal data) and writable, even of a read-only template.
    if (QString reason; !CopyFilePrivately(templatePath, outputPath, reason)) {
        AfxMessageBox(QStringLiteral("无法复制打印模板\n%1\n到\n%2")
                          .arg(QDir::toNativeSeparators(templatePath), QDir::toNativeSeparators(outputPath)));
        return false;
    }

    {
        CBusyExport busy;
        busy.Step(QStringLiteral("正在启动电子表格程序..."));
        CExcelSheet sheet;
        if (!sheet.IsStarted()) return false;
        busy.Step(QStringLiteral("正在输出打印数据..."));
        if (!sheet.OpenWorkbook(outputPath) || !sheet.SelectSheet(1)) return false;
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < columnCount; ++c) {
                const int row = r + 3, column = c + 2;
                sheet.SetCell(row, column, rows.text(r, c));
                sheet.DrawBorder(row, column, row, column);
            }
        }
        busy.Step(QStringLiteral("正在保存工作簿..."));
        if (!sheet.SaveWorkbook()) return false;
        if (!sheet.CloseAll(outputPath)) return false;
    }

    CUiHelper().ShowInfo(QStringLiteral("打印数据已经输出到\n") + QDir::toNativeSeparators(outputPath) +
                         QStringLiteral("\n中了."));
    OpenFolder(outputFolder);
    return true;
}

}  // namespace

bool ExportRowsToWorkbook(const std::vector<QStringList>& rows, const QString& workbookFile, int columnCount,
                          const QString& programFolder)
{
    return ExportToWorkbook({[&] { return int(rows.size()); }, [&](int r, int c) { return rows[size_t(r)].value(c); }},
                            workbookFile, columnCount, programFolder, programFolder + QStringLiteral("/print"));
}

void ExportListToWorkbook(const CListView& list, const QString& workbookFile, int columnCount)
{
    ExportToWorkbook({[&] { return list.RowCount(); }, [&](int r, int c) { return list.ItemText(r, c); }}, workbookFile,
                     columnCount, TemplateFolder(), OutputFolder());
}
