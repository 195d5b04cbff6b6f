#include "screens/query/QueryDlg.h"

#include "base/AppGlobals.h"
#include "base/MessagePresenter.h"
#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "controls/ListFill.h"
#include "data/DbConnection.h"
#include "domain/records/Schema.h"
#include "screens/query/WorkbookExport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

CQueryDlg::CQueryDlg(QueryScreen screen, CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(screen.templateId, parent), m_screen(std::move(screen)), m_pConnection(connection),
      m_fields(m_screen.filters.size())
{
    if (auto* button = Control<QPushButton>(kQueryButton))
        connect(button, &QPushButton::clicked, this, AsAction(m_pConnection, [this] { OnQuery(); }));
    if (auto* button = Control<QPushButton>(kPrintButton))
        connect(button, &QPushButton::clicked, this, AsAction(m_pConnection, [this] { OnPrint(); }));
    // A click in the list selects a row and does nothing else.
    if (m_pConnection) connect(m_pConnection->Changes(), &CDbChanges::committed, this, &CQueryDlg::OnCommitted);
}

void CQueryDlg::OnCommitted(const QStringList& tables)
{
    if (!m_bQueried || !isVisible()) return;
    for (const QString& table : tables) {
        if (!StatementReads(m_screen.statement, table)) continue;
        // The filters as last read: what is typed since waits for 查询.
        QTimer::singleShot(0, this, AsAction(m_pConnection, [this] { RunQuery(); }));
        return;
    }
}

CListView& CQueryDlg::List() const { return *Control<CListView>(kList); }

bool CQueryDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    m_recordset.SetConnection(m_pConnection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);

    const std::pair<int, int> icons[] = {{kQueryButton, 161}, {IDOK, 160}, {kPrintButton, 191}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);

    if (m_screen.hasPickers) {
        SetUpPicker(kDepartmentPicker, kDepartmentPickerQuery);
        SetUpPicker(kStatePicker, kStatePickerQuery);
    }
    if (const TableDef* table = FindAnyTable(m_screen.totalsOf)) List().SetTotalColumns(MoneyColumns(*table));
    ClearInput();
    // No query yet: the list stays empty until the operator asks.
    return CTemplateDialog::OnInitDialog();
}

void CQueryDlg::SetUpPicker(int id, const QString& query)
{
    CMultiColumnCombo* picker = Control<CMultiColumnCombo>(id);
    if (!picker) return;
    m_strSql = PickerStatement(query);
    FillFilterPicker(m_recordset, *picker, m_strSql);
}

void FillFilterPicker(CDbRecordset& recordset, CMultiColumnCombo& picker, const QString& statement)
{
    picker.InitColumns(2, 1);
    picker.SetColumnWidths({0, 10});
    picker.CreateHeader({QStringLiteral("ID"), QStringLiteral("DESCRIPTION")});
    FillMultiColumnCombo(recordset, picker, statement);
    // An empty key: the entry that filters nothing.
    picker.InsertRow(0, {QString(), QStringLiteral("全部")});
    picker.SetCurSel(0);
}

void CQueryDlg::ClearInput()
{
    for (QString& field : m_fields) field.clear();
    for (const QueryFilter& f : m_screen.filters) {
        if (auto* edit = Control<QLineEdit>(f.controlId))
            edit->clear();
        else if (auto* picker = Control<CMultiColumnCombo>(f.controlId))
            picker->SetCurSel(0);
    }
}

void CQueryDlg::ReadInput()
{
    for (size_t i = 0; i < m_screen.filters.size(); ++i) {
        const int id = m_screen.filters[i].controlId;
        // Entries go untrimmed: the database compares exactly what was typed.
        if (auto* edit = Control<QLineEdit>(id))
            m_fields[i] = edit->text();
        else if (auto* picker = Control<CMultiColumnCombo>(id))
            m_fields[i] = picker->GetColumnText(0);
    }
}

void CQueryDlg::RunQuery()
{
    StatementParams params;
    // Under 模糊查询 the text entries match what contains them; the pickers stay exact.
    std::vector<bool> contains;
    const auto* partial = Control<QCheckBox>(IDC_PARTIAL_MATCH);
    for (const QueryFilter& f : m_screen.filters)
        contains.push_back(partial && partial->isChecked() && Control<QLineEdit>(f.controlId));
    m_strSql = BuildQuery(m_screen, m_fields, params, contains);
    const int rows = FillListView(m_recordset, List(), m_strSql, params);
    if (m_recordset.ActionFaulted()) return;  // the list keeps its rows
    m_bQueried = true;
    List().setEnabled(rows > 0);
    m_ui.SetColumnWidths(List(), m_screen.columnWidths);
    List().SetStatusText(rows == 0 ? QStringLiteral("没有符合条件的记录。") : QString());
}

void CQueryDlg::OnQuery()
{
    ReadInput();
    RunQuery();
}

void CQueryDlg::OnPrint() { ExportListToWorkbook(List(), m_screen.workbookFile, m_screen.columnCount); }
