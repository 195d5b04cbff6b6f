#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "data/StatementParams.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Schema.h"
#include "controls/ControlIds.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDbConnection;
class CListView;
class CResultRows;
class CMultiColumnCombo;

// What a record screen consists of, as data: its input fields in list-column
// order, the pickers, the emptiness checks and the three statements.

struct MaintenanceField
{
    enum Source { Edit, Picker, ClickOnly };
    Source source;
    int controlId;   // the edit box or picker; 0 for a field only a clicked row fills
    int listColumn;  // the list column a click copies in; -1 for none
};

// One '?' of a statement: the input field that fills it and its class.
struct StatementValue
{
    int field;
    ParamClass paramClass;
};

// A statement of the screen (InsertInto, UpdateSet, DeleteFrom) and the input
// fields that fill its values.
struct MaintenanceStatement
{
    ChangeStatement change;
    std::vector<StatementValue> values;
};

// A field that holds part of the identity of the row being edited: the clicked
// row's value (a ClickOnly field with its list column), or, with no row clicked,
// the value of an entry field.
struct RowKeyField
{
    int keyField;
    int entryField;
};

struct EmptyCheck
{
    int field;
    QString message;
};

struct PickerSetup
{
    int controlId;
    QString query;          // a picker statement with two "%s" for the aliases; empty: fixed rows
    QStringList fixedRows;  // each row's text in both columns
};

struct MaintenanceScreen
{
    int templateId = 0;
    int listId = IDC_LIST;
    QString listQuery;
    std::vector<int> columnWidths;  // empty: the widths the fill gives, and the list is never disabled
    std::vector<MaintenanceField> fields;
    std::vector<PickerSetup> pickers;  // in the order they are filled
    std::vector<EmptyCheck> checks;
    std::vector<RowKeyField> rowKey;
    MaintenanceStatement insert, update, remove;
    // The table's column behind each list column, for a list that titles its
    // columns otherwise; empty: the list's columns carry the table's names.
    QStringList listColumnsOfTable;
    // The list statement's "order by" columns, each with the input field that
    // holds its value. After a store, when no other desk has changed the
    // database and the statement is still ordered so, only the list rows with
    // the stored row's values are read again (RefillListRows); empty: the whole
    // list is read again.
    struct OrderKey
    {
        QString column;
        int field;
    };
    std::vector<OrderKey> listOrder;
    // The table whose money columns the list sums in its "合计" line; empty: none.
    QString totalsOf;
};

// The common flow of every record screen: a list of the table's rows, entries
// that hold one record, and Add, Modify and Delete that check, ask, run one
// statement and reload.
//
// Each button, the opening and the other commands of a screen are one action
// (CDbAction) each: after a fault of the database has been shown, the list keeps
// its rows and the entries what was typed. Per list row the screen keeps the
// stored values of its table's columns as the list statement gave them, and a
// Modify or Delete after a click changes the table only while the clicked row
// is still stored so (ExecuteAndLog with the row as loaded).
//
// Keys: the current row of the list loads as a click does; Enter in an entry
// moves to the next one; Ctrl+N adds, Ctrl+S modifies, Delete in the list
// deletes, F5 reloads. 退出, Esc and the close box ask first while an entry
// holds what was neither stored nor loaded.
//
// A change another screen commits to a table the list or a picker shows
// reloads them (the entries keep unsaved input; see Reload).
class CMaintenanceDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kAddButton = IDC_ADD;
    static constexpr int kModifyButton = IDC_MODIFY;
    static constexpr int kDeleteButton = IDC_DELETE;
    static constexpr int kEmployeePicker = IDC_EMPLOYEE;

    CMaintenanceDlg(MaintenanceScreen screen, CDbConnection* connection, QWidget* parent = nullptr);

    const QString& Field(int index) const { return m_fields[static_cast<size_t>(index)]; }

    // Whether an entry or picker differs from what the last click or clear left.
    bool HasUnsavedInput() const;
    // Reloads the list; entries that hold unsaved input keep it (only the list
    // is refilled), else they are cleared as after a store.
    void Reload();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Unless unsaved input is there and the operator keeps it.
    bool MayClose();
    // Sets up and fills the pickers; runs before the list is first filled.
    virtual void SetUpPickers();

    virtual void RefreshList();
    // The list after a store: only the stored row's part of it where the screen
    // and the database allow (MaintenanceScreen::listOrderFields), else RefreshList.
    void RefreshAfterStore();
    virtual void ReadInput();
    // ReadInput, then the checks; the joined messages, empty when the input passes.
    virtual QString CheckInput();
    virtual void ClearInput();
    virtual void OnClickList();
    virtual void OnAdd();
    virtual void OnModify();
    virtual void OnDelete();

    // The list statement and its parameters (fixed text for most screens).
    virtual QString ListQuery() const { return m_screen.listQuery; }
    virtual StatementParams ListParams() const { return {}; }
    // The parameter values of a statement, from the input fields.
    virtual StatementParams ParamsOf(const MaintenanceStatement& statement) const;

    const MaintenanceStatement& Statement(StatementKind kind) const;
    // Checks, asks, runs the statement and reloads; false when it did not run.
    bool ConfirmAndRun(StatementKind kind);
    // The checks before the question: CheckInput, unless an operation has more.
    virtual QString CheckInputFor(StatementKind /*kind*/) { return CheckInput(); }
    // What the database would refuse in the statement's values (numbers), said
    // before the question; empty when nothing is. A key already stored is told
    // after the question, when the insert would run.
    virtual QString RefusalReasons(StatementKind kind);
    // Whether an insert looks for a row stored under its key (a screen that
    // compares its key otherwise says so itself).
    virtual bool ChecksStoredKeys() const { return true; }
    // Whether the input is read again after the question (it is, unless the
    // statement must take the fields exactly as CheckInput left them).
    virtual bool RereadsInputAfterQuestion() const { return true; }
    // A last check after the question; false stops without running or reloading.
    virtual bool MayRun(StatementKind /*kind*/) { return true; }
    // Runs the operation's statement; a screen whose operation changes more than
    // its own table runs that here.
    virtual bool Run(StatementKind kind) { return RunOwnStatement(kind); }
    // The screen's own statement of that kind; Modify and Delete after a click
    // change the table only while the clicked row is stored as it was loaded.
    bool RunOwnStatement(StatementKind kind);
    bool Execute(const MaintenanceStatement& statement, const LoadedRow* asLoaded = nullptr);
    void FillPicker(const PickerSetup& picker);
    void SetUpPicker(CMultiColumnCombo& picker);
    void ShowFields();

    QString& FieldRef(int index) { return m_fields[static_cast<size_t>(index)]; }
    CListView& List() const;
    CMultiColumnCombo* Picker(int id) const;
    bool IsRowKeyField(int index) const;
    // The list row the last click selected, as its source gave it; -1 when none.
    int ClickedRow() const { return m_nClickedRow; }
    // The clicked row's stored values of the table's columns; none without a click.
    std::optional<LoadedRow> ClickedRowAsLoaded() const;
    // Whether the current action met a fault of the database (shown already).
    bool Faulted() const;

    MaintenanceScreen m_screen;
    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
    std::vector<QString> m_fields;
    QString m_strSql;

private:
    // Keeps the rows the list now shows, and where the table's columns are among them.
    void KeepLoadedRows();
    // Fills the list from the list statement; false after a fault.
    bool FillList();
    // What the entries and pickers show now.
    QStringList EntryState() const;
    void AddShortcut(const QKeySequence& keys, QWidget* on, Qt::ShortcutContext context, std::function<void()> run);
    // Another screen committed a change: the list and pickers over those tables reload.
    void OnCommitted(const QStringList& tables);

    int m_nClickedRow = -1;
    std::optional<LoadedRow> m_clickedAsLoaded;
    QStringList m_shownState;
    bool m_bStoring = false;
    QStringList m_loadedColumns;
    std::vector<int> m_loadedColumnIndexes;   // result column of each loaded column
    std::optional<qint64> m_listChangeCount;  // the others' change count when the list was read whole
};
