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
#include "domain/records/InputChecks.h"

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

CMaintenanceDlg::CMaintenanceDlg(MaintenanceScreen screen, CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(screen.templateId, parent), m_screen(std::move(screen)), m_pConnection(connection),
      m_fields(m_screen.fields.size())
{
    connect(Control<QPushButton>(kAddButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnAdd(); }));
    connect(Control<QPushButton>(kModifyButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnModify(); }));
    connect(Control<QPushButton>(kDeleteButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnDelete(); }));
    connect(&List(), &CListView::listClicked, this, [this] { OnClickList(); });

    SetEnterMovesToNextEntry(true);
    auto press = [this](int id) {
        return [this, id] {
            if (auto* button = Control<QPushButton>(id); button && button->isEnabled()) button->click();
        };
    };
    AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this, Qt::WindowShortcut, press(kAddButton));
    AddShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, Qt::WindowShortcut, press(kModifyButton));
    AddShortcut(QKeySequence(Qt::Key_Delete), &List(), Qt::WidgetShortcut, press(kDeleteButton));
    AddShortcut(QKeySequence(Qt::Key_F5), this, Qt::WindowShortcut, AsAction(m_pConnection, [this] { Reload(); }));
    if (m_pConnection) connect(m_pConnection->Changes(), &CDbChanges::committed, this, &CMaintenanceDlg::OnCommitted);
}

void CMaintenanceDlg::OnCommitted(const QStringList& tables)
{
    // Its own store reloads after it; a screen not open yet loads when it opens.
    if (m_bStoring || !isVisible()) return;
    auto reads = [&tables](const QString& sql) {
        for (const QString& table : tables)
            if (StatementReads(sql, table)) return true;
        return false;
    };
    const bool list = reads(ListQuery());
    std::vector<PickerSetup> pickers;
    for (const PickerSetup& p : m_screen.pickers)
        if (!p.query.isEmpty() && reads(p.query)) pickers.push_back(p);
    if (!list && pickers.empty()) return;
    // After the storing screen's action has ended, as an action of this screen.
    QTimer::singleShot(0, this, AsAction(m_pConnection, [this, list, pickers] {
                           for (const PickerSetup& p : pickers)
                               if (CMultiColumnCombo* picker = Picker(p.controlId))
                                   FillMultiColumnCombo(m_recordset, *picker,
                                                        PickerStatement(p.query));  // keeps the chosen key
                           if (list && !Faulted()) Reload();
                       }));
}

void CMaintenanceDlg::AddShortcut(const QKeySequence& keys, QWidget* on, Qt::ShortcutContext context,
                                  std::function<void()> run)
{
    auto* shortcut = new QShortcut(keys, on, nullptr, nullptr, context);
    connect(shortcut, &QShortcut::activated, this, std::move(run));
}

QStringList CMaintenanceDlg::EntryState() const
{
    QStringList state;
    for (const MaintenanceField& f : m_screen.fields) {
        if (f.source == MaintenanceField::Edit) {
            if (auto* edit = Control<QLineEdit>(f.controlId)) state << edit->text();
        } else if (f.source == MaintenanceField::Picker) {
            if (CMultiColumnCombo* picker = Picker(f.controlId)) state << picker->GetColumnText(0);
        }
    }
    return state;
}

bool CMaintenanceDlg::HasUnsavedInput() const { return EntryState() != m_shownState; }

bool CMaintenanceDlg::MayClose()
{
    return !HasUnsavedInput() || m_ui.AskYesNo(QStringLiteral("输入的内容还没有保存，确定要退出吗？")) == IDYES;
}

void CMaintenanceDlg::OnOK()
{
    if (MayClose()) CTemplateDialog::OnOK();
}

void CMaintenanceDlg::OnCancel()
{
    if (MayClose()) CTemplateDialog::OnCancel();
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

    if (const TableDef* table = FindAnyTable(m_screen.totalsOf)) List().SetTotalColumns(MoneyColumns(*table));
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
    picker.SetShowsKey(true);  // an employee as "员工号 姓名"; a lookup's key is its name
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
    if (FillList()) ClearInput();
}

bool CMaintenanceDlg::FillList()
{
    // After a fault the list keeps its rows and the entries what was typed.
    if (Faulted()) return false;
    m_strSql = ListQuery();
    // Counted before the read: a change committed meanwhile makes the next count differ.
    m_listChangeCount =
        m_screen.listOrder.empty() || !m_pConnection ? std::nullopt : m_pConnection->OthersChangeCount();
    const int rows = FillListView(m_recordset, List(), m_strSql, ListParams());
    if (Faulted()) return false;
    if (rows >= 0) KeepLoadedRows();
    if (!m_screen.columnWidths.empty()) {
        List().setEnabled(rows > 0);
        m_ui.SetColumnWidths(List(), m_screen.columnWidths);
    }
    return true;
}

void CMaintenanceDlg::Reload()
{
    if (!HasUnsavedInput()) {
        RefreshList();
        return;
    }
    // The typed entries stay, and so does the row they were loaded from.
    const QStringList state = m_shownState;
    FillList();
    m_shownState = state;
}

void CMaintenanceDlg::RefreshAfterStore()
{
    if (Faulted()) return;
    QStringList columns;
    std::vector<qint64> keys;
    for (const MaintenanceScreen::OrderKey& key : m_screen.listOrder) {
        bool whole = false;
        keys.push_back(Field(key.field).toLongLong(&whole));
        columns << key.column;
        if (!whole) keys.clear();
        if (!whole) break;
    }
    // Rows that another desk stored meanwhile may lie anywhere in the list.
    const bool onlyOwnChanges =
        m_listChangeCount && m_pConnection && m_pConnection->OthersChangeCount() == m_listChangeCount;
    const std::optional<int> rows = !keys.empty() && onlyOwnChanges && ListParams().empty()
                                        ? RefillListRows(m_recordset, List(), ListQuery(), columns, keys)
                                        : std::nullopt;
    if (!rows) {
        RefreshList();
        return;
    }
    if (Faulted()) return;
    if (!m_screen.columnWidths.empty()) List().setEnabled(*rows > 0);
    ClearInput();
}

void CMaintenanceDlg::KeepLoadedRows()
{
    const std::shared_ptr<const CResultRows> loadedRows = m_recordset.Rows();
    m_loadedColumns.clear();
    m_loadedColumnIndexes.clear();
    const TableDef* table = FindAnyTable(m_screen.update.change.audited.table);
    if (!loadedRows || !table) return;
    if (!m_screen.listColumnsOfTable.isEmpty()) {
        for (int i = 0; i < m_screen.listColumnsOfTable.size() && i < loadedRows->ColumnCount(); ++i) {
            m_loadedColumns << m_screen.listColumnsOfTable[i];
            m_loadedColumnIndexes.push_back(i);
        }
        return;
    }
    // The table's own columns among the list's (a joined name is not one of them).
    for (const ColumnDef& column : table->columns) {
        const QString name = QString::fromUtf8(column.name);
        for (int i = 0; i < loadedRows->ColumnCount(); ++i)
            if (loadedRows->ColumnName(i) == name) {
                m_loadedColumns << name;
                m_loadedColumnIndexes.push_back(i);
                break;
            }
    }
}

std::optional<LoadedRow> CMaintenanceDlg::ClickedRowAsLoaded() const
{
    return m_nClickedRow < 0 ? std::nullopt : m_clickedAsLoaded;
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
    m_clickedAsLoaded.reset();
    m_shownState = EntryState();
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
    m_shownState = EntryState();
}

bool CMaintenanceDlg::IsRowKeyField(int index) const
{
    for (const RowKeyField& k : m_screen.rowKey)
        if (k.keyField == index) return true;
    return false;
}

void CMaintenanceDlg::OnClickList()
{
    const int shownRow = List().SelectedRow();
    m_nClickedRow = List().SourceRow(shownRow);
    // The row as loaded, kept apart from the list: a sort, a search or a reload
    // that keeps the entries leaves the row a Modify compares with.
    m_clickedAsLoaded.reset();
    // The source row's result: the whole list's, or that of the rows read again after a store.
    int resultRow = 0;
    const CResultRows* rows = m_nClickedRow < 0 ? nullptr : List().SourceResultOf(m_nClickedRow, resultRow);
    if (rows && resultRow < rows->RowCount() && !m_loadedColumns.isEmpty()) {
        LoadedRow row{m_loadedColumns, {}};
        bool complete = true;
        for (int column : m_loadedColumnIndexes) {
            if (column >= rows->ColumnCount()) complete = false;
            if (!complete) break;
            row.values.push_back(rows->Value(resultRow, column));
        }
        if (complete) m_clickedAsLoaded = std::move(row);
    }
    for (size_t i = 0; i < m_screen.fields.size(); ++i) {
        const int column = m_screen.fields[i].listColumn;
        if (column < 0) continue;
        if (m_nClickedRow < 0) {
            m_fields[i].clear();
        } else {
            // The row key takes the cell as stored, blanks and all, so that it
            // still matches the row; the entries show the list's trimmed text.
            const int field = static_cast<int>(i);
            m_fields[i] =
                IsRowKeyField(field) ? List().StoredText(shownRow, column) : List().ItemText(shownRow, column);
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
    QString message = CheckInputFor(kind);
    if (Faulted()) return false;  // shown already; the entries keep what was typed
    if (message.isEmpty()) message = RefusalReasons(kind);
    if (Faulted()) return false;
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
    // A key already stored is looked up last, just before the statement, as the database would.
    if (kind == StatementKind::Insert && m_pConnection && ChecksStoredKeys()) {
        const MaintenanceStatement& insert = Statement(kind);
        const QString stored = DuplicateKeyReason(*m_pConnection, insert.change.audited, ParamsOf(insert));
        if (Faulted()) return false;
        if (!stored.isEmpty()) {
            m_ui.ShowWarning(stored);
            return false;
        }
    }
    m_bStoring = true;
    Run(kind);
    m_bStoring = false;
    RefreshAfterStore();  // whether the statement ran or not: the list shows what the database holds
    return !Faulted();
}

QString CMaintenanceDlg::RefusalReasons(StatementKind kind)
{
    const MaintenanceStatement& statement = Statement(kind);
    return ValueReasons(statement.change.audited, ParamsOf(statement));
}

void CMaintenanceDlg::OnAdd() { ConfirmAndRun(StatementKind::Insert); }

void CMaintenanceDlg::OnModify() { ConfirmAndRun(StatementKind::Update); }

void CMaintenanceDlg::OnDelete()
{
    if (ConfirmAndRun(StatementKind::Delete)) ClearInput();
}
