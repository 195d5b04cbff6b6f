#include "screens/query/StatisticsDlg.h"

#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "controls/WindowMemory.h"
#include "data/DbAction.h"
#include "domain/records/Roles.h"
#include "controls/ListFill.h"
#include "screens/query/StatisticsExport.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardPaths>

namespace {

struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Where this run saved last; at first the documents folder, or home without one.
const QString kFileKind = QStringLiteral("statistics");

// The toolkit's own save dialog, so that it looks and behaves alike on every
// desktop; replacing a file is asked through the program's message boxes.
class CSaveFileDialog : public QFileDialog
{
public:
    CSaveFileDialog(QWidget* parent, const QString& caption, const QString& filter, const QString& suffix)
        : QFileDialog(parent, caption)
    {
        setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilter(filter);
        setDefaultSuffix(suffix);
    }

    void accept() override
    {
        const QFileInfo target(selectedFiles().value(0));
        if (target.exists() && !target.isDir() &&
            m_ui.AskYesNo(QStringLiteral("%1 已存在。\n要替换它吗？").arg(target.fileName())) != IDYES)
            return;  // the dialog stays open for another name
        QFileDialog::accept();
    }

private:
    CUiHelper m_ui;
};

struct FormatText
{
    const char* caption;
    const char* filter;
    const char* suffix;
};

const FormatText kFormats[] = {
    {"保存为PNG", "PNG 图片 (*.png)", "png"},
    {"保存为PDF", "PDF 文件 (*.pdf)", "pdf"},
    {"保存为CSV", "CSV 文件 (*.csv)", "csv"},
};

}  // namespace

CStatisticsDlg::CStatisticsDlg(CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(IDD_STATISTICS, parent), m_pConnection(connection)
{
    if (auto* picker = Control<CMultiColumnCombo>(kEntryPicker))
        connect(picker, &QComboBox::activated, this, [this, picker](int) {
            CDbAction action(m_pConnection);
            ShowEntry(picker->GetColumnText(0).toInt());  // the entry's number: a role may see fewer entries
        });
    const std::pair<int, Format> saves[] = {{kSavePng, Format::Png}, {kSavePdf, Format::Pdf}, {kSaveCsv, Format::Csv}};
    for (auto [id, format] : saves)
        if (auto* button = Control<QPushButton>(id))
            connect(button, &QPushButton::clicked, this, [this, format = format] { OnSave(format); });
}

CListView& CStatisticsDlg::Table() const { return *Control<CListView>(kTable); }

QChart* CStatisticsDlg::Chart() const
{
    auto* view = Control<QChartView>(kChart);
    return view ? view->chart() : nullptr;
}

bool CStatisticsDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    m_recordset.SetConnection(m_pConnection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);

    const std::pair<int, int> icons[] = {{kSavePng, 191}, {kSavePdf, 191}, {kSaveCsv, 191}, {IDOK, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);

    CMultiColumnCombo* picker = Control<CMultiColumnCombo>(kEntryPicker);
    picker->InitColumns(2, 1);
    picker->SetColumnWidths({0, 10});
    picker->CreateHeader({QStringLiteral("ID"), QStringLiteral("DESCRIPTION")});
    const std::vector<StatisticsEntry>& entries = StatisticsEntries();
    const bool seesPay = !m_pConnection || SessionSeesPay(*m_pConnection);
    for (size_t i = 0; i < entries.size(); ++i)
        if (seesPay || !entries[i].pay) picker->AddRow({QString::number(i), entries[i].text});
    picker->SetCurSel(0);

    Control<QWidget>(kChart)->setAccessibleDescription(QStringLiteral("图中的数字见右侧的表格"));
    ShowEntry(0);
    return CTemplateDialog::OnInitDialog();
}

void CStatisticsDlg::ShowEntry(int index)
{
    const std::vector<StatisticsEntry>& entries = StatisticsEntries();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    if (entries[static_cast<size_t>(index)].pay && m_pConnection && !SessionSeesPay(*m_pConnection)) return;
    {
        BusyCursor busy;
        std::optional<StatisticsTable> table = ComputeStatistics(m_recordset, entries[static_cast<size_t>(index)]);
        // After a fault of the database (shown already) the figures shown stay.
        if (!table && m_recordset.ActionFaulted()) return;
        m_table = std::move(table);
        QChart* chart = Chart();
        if (m_table)
            FillStatisticsChart(*chart, *m_table);
        else
            ClearStatisticsChart(*chart);
        FillTable();
        for (int id : {kSavePng, kSavePdf, kSaveCsv}) Control<QWidget>(id)->setEnabled(m_table.has_value());
    }
    if (!m_table) ReportListNotOpen(m_recordset);
}

void CStatisticsDlg::FillTable()
{
    CListView& table = Table();
    const bool updates = table.updatesEnabled();
    table.setUpdatesEnabled(false);
    table.ClearAll();
    const QString name = m_table ? m_table->title : QString();
    Control<QWidget>(kChart)->setAccessibleName(name);
    table.setAccessibleName(name);
    if (m_table) {
        const std::vector<QStringList> rows = m_table->Texts();
        const QFontMetrics metrics(table.font());
        const QFontMetrics headerMetrics(table.horizontalHeader()->font());
        for (int column = 0; column < m_table->headers.size(); ++column) {
            int width = headerMetrics.horizontalAdvance(m_table->headers[column]);
            for (const QStringList& row : rows) width = std::max(width, metrics.horizontalAdvance(row.value(column)));
            table.InsertColumn(column, m_table->headers[column], width + 12);
        }
        table.SetRows(rows);
    }
    table.setUpdatesEnabled(updates);
    table.viewport()->update();
}

void CStatisticsDlg::OnSave(Format format)
{
    if (!m_table) return;
    const FormatText& texts = kFormats[static_cast<int>(format)];
    const QString suffix = QString::fromLatin1(texts.suffix);
    CSaveFileDialog dialog(this, QString::fromUtf8(texts.caption), QString::fromUtf8(texts.filter), suffix);
    dialog.setDirectory(WindowMemory::StartFolder(kFileKind, WindowMemory::ExportFolder()));
    dialog.selectFile(m_table->title + u'.' + suffix);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty()) return;

    QString reason;
    bool saved = false;
    {
        BusyCursor busy;
        switch (format) {
        case Format::Png: saved = SaveStatisticsPng(path, *m_table, reason); break;
        case Format::Pdf: saved = SaveStatisticsPdf(path, *m_table, reason); break;
        case Format::Csv: saved = SaveStatisticsCsv(path, *m_table, reason); break;
        }
    }
    if (saved)
        WindowMemory::RememberFileFolder(kFileKind, path);
    else
        m_ui.ShowWarning(QStringLiteral("无法保存文件：%1\n%2").arg(QDir::toNativeSeparators(path), reason));
}
