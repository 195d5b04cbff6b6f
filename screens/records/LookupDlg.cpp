#include "screens/records/LookupDlg.h"

#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "controls/ControlIds.h"

#include <algorithm>

namespace {

// KeyNumber and KeyName are the clicked row as loaded: the row a Modify or Delete acts on.
enum { Number, Name, KeyNumber, KeyName };
constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

QString Caption(LookupKind kind)
{
    switch (kind) {
    case LookupKind::Department: return QStringLiteral("部门设置");
    case LookupKind::State: return QStringLiteral("人员状态设置");
    case LookupKind::Post: break;
    }
    return QStringLiteral("职务设置");
}

MaintenanceScreen Screen(const LookupList& list)
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_LOOKUP;
    s.listQuery = LookupListQuery(list);
    s.columnWidths = {60, 300};
    s.fields = {
        {F::Edit, IDC_LOOKUP_NUMBER, 0}, {F::Edit, IDC_LOOKUP_NAME, 1}, {F::ClickOnly, 0, 0}, {F::ClickOnly, 0, 1}};
    s.rowKey = {{KeyNumber, Number}, {KeyName, Name}};
    s.insert = {LookupInsertStatement(list), {{Number, N}, {Name, T}}};
    s.update = {LookupUpdateStatement(list), {{Number, N}, {Name, T}, {KeyNumber, N}, {KeyName, T}}};
    s.remove = {LookupDeleteStatement(list), {{KeyNumber, N}, {KeyName, T}}};
    s.listColumnsOfTable = {list.numberColumn, list.nameColumn};
    return s;
}

}  // namespace

CLookupDlg::CLookupDlg(LookupKind kind, CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(Lookup(kind)), connection, parent), m_list(Lookup(kind))
{
    setWindowTitle(Caption(kind));
    for (const ChangeStatement& rename : EmployeeRenameStatements(m_list))
        m_employeeRenames.push_back({rename, {{Name, T}, {KeyName, T}}});
}

void CLookupDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    FieldRef(Name) = TrimCWhiteSpace(Field(Name));
    if (const std::optional<int> number = LookupNumber(Field(Number))) FieldRef(Number) = QString::number(*number);
    if (ClickedRow() < 0) {
        FieldRef(KeyNumber) = Field(Number);
        FieldRef(KeyName) = Field(Name);
    }
}

QString CLookupDlg::CheckInputFor(StatementKind kind)
{
    ReadInput();
    const LookupEntry entry{Field(Number), Field(Name)};
    if (kind != StatementKind::Delete) {
        // A row changed on another desk since it was loaded is told after the
        // question, as on the record screens, not as a duplicate of its new self.
        if (kind == StatementKind::Update && IsStale()) return CheckLookupText(entry);
        const LookupEntry row{Field(KeyNumber), Field(KeyName)};
        return CheckLookupEntry(m_recordset, m_list, entry, kind == StatementKind::Update ? &row : nullptr);
    }
    QString message = CheckLookupText(entry);
    if (message.isEmpty()) {
        const int employees = CountEmployeesUsing(m_recordset, m_list, Field(KeyName));
        if (employees > 0) message = InUseMessage(employees, Field(KeyName));
    }
    return message;
}

bool CLookupDlg::IsStale()
{
    const std::optional<LoadedRow> loaded = ClickedRowAsLoaded();
    if (!loaded || !m_pConnection) return false;
    return RowStillAsLoaded(*m_pConnection, m_list.table, *loaded) == false;
}

bool CLookupDlg::Run(StatementKind kind)
{
    if (kind == StatementKind::Delete) return CMaintenanceDlg::Run(kind);
    if (!m_pConnection) return false;
    // The checks again, under the table's write lock: two desks that add one name
    // at once take turns, and the second finds the first one's row.
    CDbTransaction transaction(*m_pConnection);
    if (!transaction.IsActive() || !transaction.LockTable(m_list.table)) return false;
    if (kind == StatementKind::Insert || !IsStale()) {
        const LookupEntry entry{Field(Number), Field(Name)};
        const LookupEntry row{Field(KeyNumber), Field(KeyName)};
        const QString message =
            CheckLookupEntry(m_recordset, m_list, entry, kind == StatementKind::Update ? &row : nullptr);
        if (Faulted()) return false;
        if (!message.isEmpty()) {
            m_ui.ShowWarning(message);
            return false;
        }
    }
    // A stale row is told by the statement, which then changes nothing.
    const bool done = kind == StatementKind::Update && Field(Name) != Field(KeyName) ? RenameWithEmployees()
                                                                                     : CMaintenanceDlg::Run(kind);
    return done && transaction.Commit();
}

bool CLookupDlg::RenameWithEmployees()
{
    if (!m_pConnection) return false;
    CDbTransaction transaction(*m_pConnection);
    if (!transaction.IsActive()) return false;
    const int employees = CountEmployeesUsing(m_recordset, m_list, Field(KeyName));
    // A row that is gone (or changed elsewhere) since it was loaded changes nothing, nor do its employees.
    if (!RunOwnStatement(StatementKind::Update)) return false;
    for (const MaintenanceStatement& rename : m_employeeRenames)
        if (!Execute(rename)) return false;
    if (!transaction.Commit()) return false;
    m_nRenamedEmployees = std::max(employees, 0);
    return true;
}

void CLookupDlg::OnModify()
{
    m_nRenamedEmployees = 0;
    if (ConfirmAndRun(StatementKind::Update) && m_nRenamedEmployees > 0)
        m_ui.ShowInfo(RenamedEmployeesMessage(m_nRenamedEmployees));
}
