#include "screens/records/MaintenanceDlg.h"

#include "base/AppGlobals.h"
#include "base/MessagePresenter.h"
#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "controls/ListFill.h"
#include "data/ResultRows.h"
#include "domain/records/Roles.h"

#include <QLabel>
#include <QLineEdit>

CMaintenanceDlg::CMaintenanceDlg(MaintenanceScreen screen, CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(screen.templateId, parent),
      m_screen(std::move(screen)),
      m_pConnection(connection),
      m_fields(m_screen.fields.size())
{
    connect(Control<QPushButton>(kAddButton), &QPushButton::clicked, this, AsAction(m_pConnection, [this] { OnAdd(); }));
    connect(Control<QPushButton>(kModifyButton), &QPushButton::clicked, this, AsAction(m_pConnection, [this] { OnModify(); }));
    connect(Control<QPushButton>(kDeleteButton), &QPushButton::clicked, this, AsAction(m_pConnection, [this] { OnDelete(); }));
    connect(&List(), &CListView::listClicked, this, [this] { OnClickList(); });
}

CListView& CMaintenanceDlg::List() const { return *Control<CListView>(m_screen.listId); }

CMultiColumnCombo* CMaintenanceDlg::Picker(int id) const { return Control<CMultiColumnCombo>(id); }

bool CMaintenanceDlg::Faulted() const { return m_pConnection && m_pConnection->ActionFaulted(); }

bool CMaintenanceDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    m_recordset.SetConnection(m_pConnection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);

    const std::pair<int, int> icons[] = {{kAddButton, 163}, {kModifyButton, 162}, {kDeleteButton, 164}, {IDOK, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);
    // A role that may only read the table sees it without the buttons that change it.
    if (m_pConnection && !SessionMayChange(*m_pConnection, m_screen.insert.change.audited.table))
        for (int id : {kAddButton, kModifyButton, kDeleteButton})
            if (auto* button = Control<QWidget>(id)) button->setEnabled(false);

    SetUpPickers();
    RefreshList();
    return true;
}

void CMaintenanceDlg::SetUpPickers()
{
    for (const PickerSetup& p : m_screen.pickers) {
        if (CMultiColumnCombo* picker = Picker(p.controlId)) {
            SetUpPicker(*picker);
            FillPicker(p);
        }
    }
}

void CMaintenanceDlg::SetUpPicker(CMultiColumnCombo& picker)
{
    picker.InitColumns(2, 1);
    picker.SetColumnWidths({0, 10});  // the key column stays hidden
    picker.CreateHeader({QStringLiteral("ID"), QStringLiteral("DESCRIPTION")});
}

void CMaintenanceDlg::FillPicker(const PickerSetup& p)
{
    CMultiColumnCombo* picker = Picker(p.controlId);
    if (!picker) return;
    if (p.query.isEmpty()) {
        for (const QString& row : p.fixedRows) picker->AddRow({row, row});
    } else {
        FillMultiColumnCombo(m_recordset, *picker, PickerStatement(p.query));
    }
    picker->SetCurSel(0);
}

void CMaintenanceDlg::RefreshList()
{
    // After a fault the list keeps its rows and the entries what was typed.
    if (Faulted()) return;
    m_strSql = ListQuery();
    const int rows = FillListView(m_recordset, List(), m_strSql, ListParams());
    if (Faulted()) return;
    if (rows >= 0) KeepLoadedRows();
    if (!m_screen.columnWidths.empty()) {
        List().setEnabled(rows > 0);
        m_ui.SetColumnWidths(List(), m_screen.columnWidths);
    }
    ClearInput();
}

void CMaintenanceDlg::KeepLoadedRows()
{
    m_loadedRows = m_recordset.Rows();
    m_loadedColumns.clear();
    m_loadedColumnIndexes.clear();
    const TableDef* table = FindAnyTable(m_screen.update.change.audited.table);
    if (!m_loadedRows || !table) return;
    if (!m_screen.listColumnsOfTable.isEmpty()) {
        for (int i = 0; i < m_screen.listColumnsOfTable.size() && i < m_loadedRows->ColumnCount(); ++i) {
            m_loadedColumns << m_screen.listColumnsOfTable[i];
            m_loadedColumnIndexes.push_back(i);
        }
        return;
    }
    // The table's own columns among the list's (a joined name is not one of them).
    for (const ColumnDef& column : table->columns) {
        const QString name = QString::fromUtf8(column.name);
        for (int i = 0; i < m_loadedRows->ColumnCount(); ++i)
            if (m_loadedRows->ColumnName(i) == name) {
                m_loadedColumns << name;
                m_loadedColumnIndexes.push_back(i);
                break;
            }
    }
}

std::optional<LoadedRow> CMaintenanceDlg::ClickedRowAsLoaded() const
{
    if (m_nClickedRow < 0 || !m_loadedRows || m_nClickedRow >= m_loadedRows->RowCount() || m_loadedColumns.isEmpty())
        return std::nullopt;
    LoadedRow row{m_loadedColumns, {}};
    for (int column : m_loadedColumnIndexes) row.values.push_back(m_loadedRows->Value(m_nClickedRow, column));
    return row;
}

void CMaintenanceDlg::ReadInput()
{
    for (size_t i = 0; i < m_screen.fields.size(); ++i) {
        const MaintenanceField& f = m_screen.fields[i];
        if (f.source == MaintenanceField::Edit) {
            if (auto* edit = Control<QLineEdit>(f.controlId)) m_fields[i] = edit->text();
        } else if (f.source == MaintenanceField::Picker) {
            if (CMultiColumnCombo* picker = Picker(f.controlId)) m_fields[i] = picker->GetColumnText(0);
        }
    }
    if (m_nClickedRow < 0)
        for (const RowKeyField& k : m_screen.rowKey) FieldRef(k.keyField) = Field(k.entryField);
}

QString CMaintenanceDlg::CheckInput()
{
    ReadInput();
    QString message;
    for (const EmptyCheck& check : m_screen.checks)
        if (Field(check.field).isEmpty()) message += check.message;
    return message;
}

void CMaintenanceDlg::ClearInput()
{
    for (QString& field : m_fields) field.clear();
    for (const MaintenanceField& f : m_screen.fields)
        if (f.source == MaintenanceField::Edit)
            if (auto* edit = Control<QLineEdit>(f.controlId)) edit->clear();
    for (const PickerSetup& p : m_screen.pickers)
        if (CMultiColumnCombo* picker = Picker(p.controlId)) picker->SetCurSel(0);
    m_nClickedRow = -1;
}

void CMaintenanceDlg::ShowFields()
{
    for (size_t i = 0; i < m_screen.fields.size(); ++i) {
        const MaintenanceField& f = m_screen.fields[i];
        if (f.listColumn < 0) continue;
        if (f.source == MaintenanceField::Edit) {
            if (auto* edit = Control<QLineEdit>(f.controlId)) edit->setText(m_fields[i]);
        } else if (f.source == MaintenanceField::Picker) {
            if (CMultiColumnCombo* picker = Picker(f.controlId)) picker->SetCurSel(picker->FindRow(m_fields[i], 0, 0));
        }
    }
}

bool CMaintenanceDlg::IsRowKeyField(int index) const
{
    for (const RowKeyField& k : m_screen.rowKey)
        if (k.keyField == index) return true;
    return false;
}

void CMaintenanceDlg::OnClickList()
{
    m_nClickedRow = List().SelectedRow();
    for (size_t i = 0; i < m_screen.fields.size(); ++i) {
        const int column = m_screen.fields[i].listColumn;
        if (column < 0) continue;
        if (m_nClickedRow < 0) {
            m_fields[i].clear();
        } else {
            // The row key takes the cell as stored, blanks and all, so that it
            // still matches the row; the entries show the list's trimmed text.
            const int field = static_cast<int>(i);
            m_fields[i] = IsRowKeyField(field) ? List().StoredText(m_nClickedRow, column)
                                               : List().ItemText(m_nClickedRow, column);
        }
    }
    ShowFields();
}

StatementParams CMaintenanceDlg::ParamsOf(const MaintenanceStatement& statement) const
{
    StatementParams params;
    for (const StatementValue& v : statement.values) params.push_back({Field(v.field), v.paramClass});
    return params;
}

bool CMaintenanceDlg::Execute(const MaintenanceStatement& statement, const LoadedRow* asLoaded)
{
    m_strSql = statement.change.sql;
    if (!m_pConnection) return false;
    return ExecuteAndLog(*m_pConnection, statement.change, ParamsOf(statement), asLoaded);
}

bool CMaintenanceDlg::RunOwnStatement(StatementKind kind)
{
    const std::optional<LoadedRow> loaded = kind == StatementKind::Insert ? std::nullopt : ClickedRowAsLoaded();
    return Execute(Statement(kind), loaded ? &*loaded : nullptr);
}

const MaintenanceStatement& CMaintenanceDlg::Statement(StatementKind kind) const
{
    switch (kind) {
    case StatementKind::Insert: return m_screen.insert;
    case StatementKind::Update: return m_screen.update;
    case StatementKind::Delete: break;
    }
    return m_screen.remove;
}

bool CMaintenanceDlg::ConfirmAndRun(StatementKind kind)
{
    if (m_pConnection && !CheckMayChange(*m_pConnection, Statement(kind).change.audited.table)) return false;
    const QString message = CheckInputFor(kind);
    if (Faulted()) return false;  // shown already; the entries keep what was typed
    if (!message.isEmpty()) {
        m_ui.ShowWarning(message);
        return false;
    }
    const char* question = kind == StatementKind::Insert   ? "你确认要登录这条数据吗？"
                           : kind == StatementKind::Update ? "你确认要修改这条数据吗？"
                                                           : "你确认要删除这条数据吗？";
    if (m_ui.AskYesNo(QString::fromUtf8(question)) == IDNO) return false;
    if (RereadsInputAfterQuestion()) ReadInput();
    if (!MayRun(kind) || Faulted()) return false;
    Run(kind);
    RefreshList();  // whether the statement ran or not: the list shows what the database holds
    return !Faulted();
}

void CMaintenanceDlg::OnAdd() { ConfirmAndRun(StatementKind::Insert); }

void CMaintenanceDlg::OnModify() { ConfirmAndRun(StatementKind::Update); }

void CMaintenanceDlg::OnDelete()
{
    if (ConfirmAndRun(StatementKind::Delete)) ClearInput();
}
