#include "screens/query/AuditLogDlg.h"

#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "controls/ListFill.h"
#include "domain/records/Schema.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace {

constexpr ParamClass T = ParamClass::Text;
enum { From, To, Operator, Table };
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QueryScreen ScreenData()
{
    QueryScreen s;
    s.templateId = IDD_AUDIT_LOG;
    s.statement = QStringLiteral("select 时间,操作员,操作,表名 as 表,键,原值,新值 from 操作日志");
    // The end takes the day after the one typed, so that its whole day counts.
    s.filters = {
        {IDC_AUDIT_FROM, {QStringLiteral("时间")}, T, QStringLiteral(">=")},
        {IDC_AUDIT_TO, {QStringLiteral("时间")}, T, QStringLiteral("<")},
        {IDC_AUDIT_OPERATOR, {QStringLiteral("操作员")}, T},
        {IDC_AUDIT_TABLE, {QStringLiteral("表名")}, T},
    };
    s.hasPickers = false;
    s.columnWidths = {140, 90, 40, 60, 150, 250, 250};
    return s;
}

std::optional<QDate> DateOf(const QString& text)
{
    const QDate date = QDate::fromString(text, kDateFormat);
    if (text.size() != 10 || !date.isValid()) return std::nullopt;
    return date;
}

}  // namespace

CAuditLogDlg::CAuditLogDlg(CDbConnection* connection, QWidget* parent) : CQueryDlg(ScreenData(), connection, parent) {}

QString CAuditLogDlg::CheckDates(const QString& from, const QString& to)
{
    const std::optional<QDate> start = from.isEmpty() ? std::optional<QDate>(QDate()) : DateOf(from);
    const std::optional<QDate> end = to.isEmpty() ? std::optional<QDate>(QDate()) : DateOf(to);
    QString message;
    if (!start) message += QStringLiteral("起始日期应为YYYY-MM-DD格式！");
    if (!end) message += QStringLiteral("截止日期应为YYYY-MM-DD格式！");
    if (start && end && start->isValid() && end->isValid() && *start > *end)
        message += QStringLiteral("起始日期不能晚于截止日期！");
    return message;
}

bool CAuditLogDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    const bool focus = CQueryDlg::OnInitDialog();
    FillPickers();
    ClearInput();
    RunQuery();  // opens on the whole trail
    return focus;
}

void CAuditLogDlg::FillPickers()
{
    CMultiColumnCombo* operators = Control<CMultiColumnCombo>(IDC_AUDIT_OPERATOR);
    CMultiColumnCombo* tables = Control<CMultiColumnCombo>(IDC_AUDIT_TABLE);
    for (CMultiColumnCombo* picker : {operators, tables}) {
        picker->InitColumns(2, 1);
        picker->SetColumnWidths({0, 10});
        picker->CreateHeader({QStringLiteral("ID"), QStringLiteral("DESCRIPTION")});
    }
    m_strSql = PickerStatement(QStringLiteral("select distinct 操作员 as %s,操作员 as %s from 操作日志 order by 1"));
    FillMultiColumnCombo(m_recordset, *operators, m_strSql);
    for (const TableDef* t : DataTables()) tables->AddRow({QString::fromUtf8(t->name), QString::fromUtf8(t->name)});
    for (CMultiColumnCombo* picker : {operators, tables}) picker->InsertRow(0, {QString(), QStringLiteral("全部")});
}

void CAuditLogDlg::OnQuery()
{
    ReadInput();
    const QString message = CheckDates(m_fields[From], m_fields[To]);
    if (!message.isEmpty()) {
        m_ui.ShowWarning(message);  // the list stays as it was
        return;
    }
    RunQuery();
}

void CAuditLogDlg::RunQuery()
{
    std::vector<QString> values = m_fields;
    if (!values[To].isEmpty()) values[To] = QDate::fromString(values[To], kDateFormat).addDays(1).toString(kDateFormat);

    StatementParams countParams;
    QueryScreen count = m_screen;
    count.statement = QStringLiteral("select count(*) from 操作日志");
    m_strSql = BuildQuery(count, values, countParams);
    int total = 0;
    const bool counted = m_recordset.Open(m_strSql, countParams) && m_recordset.GetValueInt(0, total);

    StatementParams params;
    m_strSql =
        BuildQuery(m_screen, values, params) + QStringLiteral(" order by 时间 desc,序号 desc limit %1").arg(kMaxRows);
    const int rows = FillListView(m_recordset, List(), m_strSql, params);
    if (m_recordset.ActionFaulted()) return;  // the list and its count stay as they were
    List().setEnabled(rows > 0);
    m_ui.SetColumnWidths(List(), m_screen.columnWidths);

    QString summary;
    if (counted) {
        summary = QStringLiteral("共%1条").arg(total);
        if (total > kMaxRows) summary += QStringLiteral("，只列出最新的%1条").arg(kMaxRows);
    }
    Control<QLabel>(IDC_AUDIT_COUNT)->setText(summary);
}
