#include "screens/records/ImportDlg.h"

#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "controls/ControlIds.h"
#include "controls/ExportProgress.h"
#include "controls/WindowMemory.h"
#include "domain/records/TableImport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// The rows of the preview, made into cell texts only when shown.
class CImportRows : public CListRows
{
public:
    explicit CImportRows(const CTableImport& import) : m_import(import) {}
    int RowCount() const override { return static_cast<int>(m_import.RowCount()); }
    QString Text(int row, int column) const override
    {
        const ImportRow r = m_import.Row(size_t(row));
        if (column == 0) return QString::number(r.line);
        if (column <= r.values.size()) return r.values[column - 1];
        return r.IsGood() ? QStringLiteral("正确") : r.reasons.join(u'；');
    }

private:
    const CTableImport& m_import;
};

// The folder of the last file chosen in this run; first the home folder.
// Reads and checks the file under a busy cursor; a workbook, which takes the
// office some seconds, also under a modal progress window, so that no other
// screen can be opened meanwhile.
bool CheckFile(CTableImport& import, const QString& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<CExportProgress> progress;
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
        progress = new CExportProgress(QStringLiteral("正在读取工作簿..."), QApplication::activeWindow());
        progress->show();
        QCoreApplication::processEvents();
    }
    const bool ok = import.Check(path);
    if (progress) progress->End();
    QApplication::restoreOverrideCursor();
    return ok;
}

}  // namespace

void RunImportScreen(const QString& table, CDbConnection* connection)
{
    const TableDef* def = CTableImport::ImportTable(table);
    if (!def || !connection) return;
    const QString title = table == u"员工" ? QStringLiteral("导入员工信息") : QStringLiteral("导入考勤信息");
    const QString path =
        QFileDialog::getOpenFileName(nullptr, title, WindowMemory::StartFolder(QStringLiteral("import")),
                                     QStringLiteral("表格文件 (*.csv *.xls *.xlsx *.ods)"));
    if (path.isEmpty()) return;
    WindowMemory::RememberFileFolder(QStringLiteral("import"), path);

    CTableImport import(*connection, *def);
    if (!CheckFile(import, path)) {
        CUiHelper().ShowWarning(import.Fault());
        return;
    }
    CImportDlg dialog(import, QFileInfo(path).fileName());
    dialog.DoModal();
}

CImportDlg::CImportDlg(CTableImport& import, const QString& fileName, QWidget* parent)
    : CTemplateDialog(IDD_IMPORT_PREVIEW, parent), m_import(import), m_strFileName(fileName)
{
    connect(Control<QPushButton>(IDC_IMPORT_GOOD), &QPushButton::clicked, this, [this] { OnImportGood(); });
}

bool CImportDlg::OnInitDialog()
{
    const int good = m_import.GoodCount(), bad = m_import.BadCount();
    Control<QLabel>(IDC_IMPORT_SUMMARY)
        ->setText(
            QStringLiteral("%1：共%2行，正确%3行，错误%4行").arg(m_strFileName).arg(good + bad).arg(good).arg(bad));

    CListView* list = Control<CListView>(IDC_LIST);
    list->InsertColumn(0, QStringLiteral("行号"), 50);
    const QStringList columns = m_import.ColumnNames();
    for (qsizetype c = 0; c < columns.size(); ++c) list->InsertColumn(int(c) + 1, columns[c], 70);
    list->InsertColumn(int(columns.size()) + 1, QStringLiteral("结果"), 300);
    list->AppendRows(std::make_shared<CImportRows>(m_import));

    Control<QPushButton>(IDOK)->setEnabled(bad == 0);
    Control<QPushButton>(IDC_IMPORT_GOOD)->setEnabled(good > 0 && bad > 0);
    const std::pair<int, int> icons[] = {{IDOK, 163}, {IDC_IMPORT_GOOD, 163}, {IDCANCEL, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);
    // The first bad row is the one to look at.
    for (size_t i = 0; i < m_import.RowCount() && bad > 0; ++i)
        if (!m_import.Row(i).IsGood()) {
            list->SelectRow(int(i));
            break;
        }
    list->setFocus();
    return false;
}

void CImportDlg::OnOK()
{
    // Enter reaches here also while the button is off.
    if (Control<QPushButton>(IDOK)->isEnabled()) Store();
}

void CImportDlg::OnImportGood()
{
    if (Control<QPushButton>(IDC_IMPORT_GOOD)->isEnabled()) Store();
}

void CImportDlg::Store()
{
    if (m_ui.AskYesNo(QStringLiteral("你确认要导入这些数据吗？")) != IDYES) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool stored = m_import.StoreGoodRows();
    QApplication::restoreOverrideCursor();
    if (!stored) {
        m_ui.ShowError(m_import.Fault());
        EndDialog(IDCANCEL);
        return;
    }
    const int good = m_import.GoodCount(), bad = m_import.BadCount();
    m_ui.ShowInfo(bad ? QStringLiteral("已导入%1行，跳过%2个错误行。").arg(good).arg(bad)
                      : QStringLiteral("已导入%1行。").arg(good));
    if (const QString paid = m_import.PaidMonthsNotice(); !paid.isEmpty()) m_ui.ShowInfo(paid);
    EndDialog(IDOK);
}
