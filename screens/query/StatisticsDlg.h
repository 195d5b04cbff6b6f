#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "domain/query/Statistics.h"
#include "controls/ControlIds.h"

#include <optional>

class CDbConnection;
class CListView;
class QChart;

// 统计分析: the picked entry's figures as a chart and as a table beside it, with
// the chart saved as a picture or a document and the table as CSV. Reads only.
// Every pick runs the entry's statements again; nothing is kept between picks.
class CStatisticsDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kEntryPicker = IDC_STATISTICS_ENTRY;
    static constexpr int kChart = IDC_STATISTICS_CHART;
    static constexpr int kTable = IDC_LIST;
    static constexpr int kSavePng = IDC_SAVE_PNG;
    static constexpr int kSavePdf = IDC_SAVE_PDF;
    static constexpr int kSaveCsv = IDC_SAVE_CSV;

    explicit CStatisticsDlg(CDbConnection* connection, QWidget* parent = nullptr);

    // Runs the entry's statements and fills chart and table; on a failure both
    // are emptied and the save buttons disabled.
    void ShowEntry(int index);
    // The figures shown; none before the first entry and after a failure.
    const std::optional<StatisticsTable>& Shown() const { return m_table; }
    QChart* Chart() const;

protected:
    bool OnInitDialog() override;

private:
    enum class Format { Png, Pdf, Csv };
    void OnSave(Format format);
    void FillTable();
    CListView& Table() const;

    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
    std::optional<StatisticsTable> m_table;
};
