#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "screens/payroll/PayslipDocument.h"
#include "controls/ControlIds.h"

#include <optional>

class CDbConnection;

// The payslips of a month, for all departments or one: preview, print or PDF.
// Reads 工资 only; nothing is written to the database.
class CPayslipDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kYearBox = IDC_YEAR;
    static constexpr int kMonthBox = IDC_MONTH;
    static constexpr int kDepartmentPicker = IDC_DEPARTMENT;
    static constexpr int kPreviewButton = IDC_PAYSLIP_PREVIEW;
    static constexpr int kPrintButton = IDC_PRINT;
    static constexpr int kSavePdfButton = IDC_PAYSLIP_SAVE_PDF;

    explicit CPayslipDlg(CDbConnection* connection, QWidget* parent = nullptr);

    // The rows of the month by 员工号, each with the department at the month's end
    // (after the moves of 调动记录), of that one department unless it is empty;
    // none when the statement does not open.
    static std::optional<std::vector<PayslipRow>> LoadRows(CDbRecordset& recordset, int year, int month,
                                                           const QString& department);
    // "工资条-YYYY-MM.pdf", the department before ".pdf" unless all are meant.
    static QString SuggestedFileName(int year, int month, const QString& department);

protected:
    bool OnInitDialog() override;
    void OnPreview();
    void OnPrint();
    void OnSavePdf();

private:
    // The document of the entries, or none after telling the operator why.
    std::optional<CPayslipDocument> PrepareDocument();
    void SetLatestMonth();

    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
    int m_nYear = 0;
    int m_nMonth = 0;
    QString m_strDepartment;
};
