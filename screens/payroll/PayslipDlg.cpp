#include "screens/payroll/PayslipDlg.h"

#include "domain/records/PersonStore.h"

#include "base/MessagePresenter.h"
#include "controls/IconButton.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "controls/ListFill.h"
#include "data/NumberText.h"
#include "screens/query/QueryDlg.h"
#include "domain/records/Schema.h"
#include "data/DbCatalog.h"
#include "data/ResultRows.h"
#include "domain/payroll/MonthPay.h"

#include <QDate>
#include <QLineEdit>

namespace {

// A whole number within 32 bits, blanks around it allowed.
std::optional<int> IntegerOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

CPayslipDlg::CPayslipDlg(CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(IDD_PAYSLIP, parent), m_pConnection(connection)
{
    const std::pair<int, void (CPayslipDlg::*)()> handlers[] = {
        {kPreviewButton, &CPayslipDlg::OnPreview},
        {kPrintButton, &CPayslipDlg::OnPrint},
        {kSavePdfButton, &CPayslipDlg::OnSavePdf},
    };
    for (auto [id, handler] : handlers)
        if (auto* button = Control<QPushButton>(id))
            connect(button, &QPushButton::clicked, this,
                    AsAction(m_pConnection, [this, handler = handler] { (this->*handler)(); }));
}

bool CPayslipDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    m_recordset.SetConnection(m_pConnection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);

    const std::pair<int, int> icons[] = {
        {kPreviewButton, 161}, {kPrintButton, 191}, {kSavePdfButton, 192}, {IDCANCEL, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);

    // "全部" is every row of the month, also those whose employee has no department.
    if (auto* picker = Control<CMultiColumnCombo>(kDepartmentPicker))
        FillFilterPicker(m_recordset, *picker, PickerStatement(kDepartmentPickerQuery));
    SetLatestMonth();
    return CTemplateDialog::OnInitDialog();
}

void CPayslipDlg::SetLatestMonth()
{
    // The month most likely wanted is the last one paid.
    QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    QString latest;
    if (m_recordset.Open(QStringLiteral("select max(年) as y from 工资")) && !m_recordset.IsEOF() &&
        m_recordset.GetValueString(QStringLiteral("y"), latest) && !latest.isEmpty()) {
        m_recordset.GetValueInt(QStringLiteral("y"), year);
        month = 1;
        if (m_recordset.Open(QStringLiteral("select max(月) as m from 工资 where 年=?"),
                             {NumberParam(QString::number(year))}) &&
            !m_recordset.IsEOF())
            m_recordset.GetValueInt(QStringLiteral("m"), month);
    }
    Control<QLineEdit>(kYearBox)->setText(QString::number(year));
    Control<QLineEdit>(kMonthBox)->setText(QString::number(month));
}

std::optional<std::vector<PayslipRow>> CPayslipDlg::LoadRows(CDbRecordset& recordset, int year, int month,
                                                             const QString& department)
{
    // A database that could not take 工资明细 yet shows what 工资 tells.
    CDbConnection* connection = recordset.Connection();
    const std::optional<QStringList> tables = connection ? ListTables(*connection) : std::nullopt;
    const bool details = tables && tables->contains(kPayDetailTable);
    // The department of the month: as the run stored it, else as the moves tell
    // it at the month's end, not after a later move.
    const QDate monthEnd = QDate(year, month, 1).addMonths(1).addDays(-1);
    PlaceAtSql place = connection ? PlaceAt(*connection, Place::Department, QStringLiteral("g.员工号"),
                                            QStringLiteral("y.现部门"), monthEnd)
                                  : PlaceAtSql{QStringLiteral("y.现部门"), {}};
    if (details) place.expression = QStringLiteral("coalesce(nullif(d.部门,''), %1)").arg(place.expression);
    QString sql = QStringLiteral(
                      "select g.员工号,y.员工名称,%1,g.基本工资,g.养老保险,g.医疗保险,g.失业保险,g.工伤保险,g.生育保险,"
                      "g.公积金,g.工会费,g.个人所得税,g.税后工资")
                      .arg(place.expression);
    if (details)
        sql += u',' + PayDetailColumns() +
               QStringLiteral(" from 工资 g left join 工资明细 d on g.员工号=d.员工号 and g.年=d.年 and "
                              "g.月=d.月 left join 员工 y on g.员工号=y.员工号 ");
    else
        sql += QStringLiteral(" from 工资 g left join 员工 y on g.员工号=y.员工号 ");
    sql += QStringLiteral("where g.年=? and g.月=?");
    StatementParams params = place.params;
    params.push_back(NumberParam(QString::number(year)));
    params.push_back(NumberParam(QString::number(month)));
    if (!department.isEmpty()) {
        sql += QStringLiteral(" and ") + place.expression + QStringLiteral("=?");
        params.insert(params.end(), place.params.begin(), place.params.end());
        params.push_back(TextParam(department));
    }
    sql += QStringLiteral(" order by g.员工号");
    if (!recordset.Open(sql, params)) return std::nullopt;
    const std::optional<std::vector<RuleSetStart>> sets = connection ? ReadRuleSets(*connection) : std::nullopt;
    const RuleSetStart* set = sets ? RuleSetFor(*sets, year, month) : nullptr;
    const std::shared_ptr<const CResultRows> result = recordset.Rows();

    const std::optional<std::map<int, std::vector<PayLine>>> lines =
        connection && set ? ReadPayLines(*connection, year, month) : std::map<int, std::vector<PayLine>>{};
    if (!lines) return std::nullopt;
    std::vector<PayslipRow> rows;
    for (; !recordset.IsEOF(); recordset.MoveNext()) {
        PayslipRow row;
        QString text;
        int number = 0;
        if (recordset.GetValueString(0, text) && !text.isEmpty() && recordset.GetValueInt(0, number))
            row.number = QString::number(number);
        recordset.GetValueString(1, row.name);
        recordset.GetValueString(2, row.department);
        StoredSalary stored{};
        bool complete = true;
        for (int i = 3; i < 13; ++i) {
            double value = 0;
            // NULL stays blank; every other value as the salary list shows money.
            const bool present =
                recordset.GetValueString(i, text) && !text.isEmpty() && recordset.GetValueDouble(i, value);
            row.figures << (present ? FormatFixed(value, 2) : QString());
            stored[size_t(i - 3)] = value;
            complete = complete && present;
        }
        const std::optional<PayDetail> detail =
            details && result ? PayDetailOf(*result, recordset.CurrentRow(), 13) : std::nullopt;
        if (const std::optional<StoredGross> gross =
                complete || detail ? GrossOfStored(detail, stored, set && set->rules == kCurrentRules) : std::nullopt) {
            row.adjustment = AmountText(gross->adjustment);
            row.gross = AmountText(gross->gross);
            row.adjustmentParts = gross->parts;
        }
        if (const auto own = lines->find(number); own != lines->end()) {
            const PayLineTexts texts = PayLineTextsOf(own->second);
            row.items = texts.items;
            row.contributions = texts.contributions;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString CPayslipDlg::SuggestedFileName(int year, int month, const QString& department)
{
    QString name = QStringLiteral("工资条-%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    if (!department.isEmpty()) {
        QString part = department;
        part.replace(u'/', u'_');
        name += u'-' + part;
    }
    return name + QStringLiteral(".pdf");
}

std::optional<CPayslipDocument> CPayslipDlg::PrepareDocument()
{
    const QString yearText = Control<QLineEdit>(kYearBox)->text().trimmed();
    const QString monthText = Control<QLineEdit>(kMonthBox)->text().trimmed();
    const std::optional<int> year = IntegerOf(yearText);
    const std::optional<int> month = IntegerOf(monthText);
    QString message;
    if (yearText.isEmpty()) message += QStringLiteral("年不能为空！");
    if (monthText.isEmpty()) message += QStringLiteral("月不能为空！");
    if (!yearText.isEmpty() && !year) message += QStringLiteral("年必须是整数！");
    if (!monthText.isEmpty() && (!month || *month < 1 || *month > 12))
        message += QStringLiteral("月必须是1到12的整数！");
    if (!message.isEmpty()) {
        m_ui.ShowWarning(message);
        return std::nullopt;
    }
    m_nYear = *year;
    m_nMonth = *month;
    const auto* picker = Control<CMultiColumnCombo>(kDepartmentPicker);
    m_strDepartment = picker ? picker->GetColumnText(0) : QString();

    std::optional<std::vector<PayslipRow>> rows = LoadRows(m_recordset, m_nYear, m_nMonth, m_strDepartment);
    if (!rows) {
        ReportListNotOpen(m_recordset);
        return std::nullopt;
    }
    if (rows->empty()) {
        m_ui.ShowWarning(QStringLiteral("%1年%2月%3没有工资记录！").arg(m_nYear).arg(m_nMonth).arg(m_strDepartment));
        return std::nullopt;
    }
    return CPayslipDocument(m_nYear, m_nMonth, std::move(*rows));
}

void CPayslipDlg::OnPreview()
{
    if (const auto document = PrepareDocument()) PreviewDocument(*document, QStringLiteral("工资条预览"), this);
}

void CPayslipDlg::OnPrint()
{
    if (const auto document = PrepareDocument()) PrintDocument(*document, this);
}

void CPayslipDlg::OnSavePdf()
{
    if (const auto document = PrepareDocument())
        SaveDocumentAsPdf(*document, SuggestedFileName(m_nYear, m_nMonth, m_strDepartment), this);
}
