#pragma once
#include "controls/UiHelper.h"
#include "data/DbRecordset.h"
#include "domain/records/PersonRules.h"

#include <QDateEdit>
#include <QDialog>

#include <vector>

class CDbConnection;
class CListView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// A date entry that may also be empty: the day before 1900-01-01 stands for
// none and shows as blank, and the button beside it empties the entry.
class CDateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit CDateField(QWidget* parent = nullptr);
    // "yyyy-MM-dd", or empty.
    QString Text() const;
    void SetText(const QString& text);
    bool IsEmpty() const { return date() == minimumDate(); }
    void Clear() { setDate(minimumDate()); }
};

// The profile of one employee (员工档案), every value in full; OK checks and stores.
class CProfileDlg : public QDialog
{
    Q_OBJECT
public:
    CProfileDlg(CDbConnection* connection, const QString& number, const QString& name, QWidget* parent = nullptr);

    // The entries, named by their columns, for tests and the screen readers.
    PersonProfile Entered() const;
    void Show(const PersonProfile& profile);
    // Checks and stores; true when stored (the dialog then closes).
    bool Store();

private:
    QLineEdit* AddLine(class QFormLayout& form, const QString& caption, const QString& column);
    CDateField* AddDate(class QFormLayout& form, const QString& caption, const QString& column);

    CDbConnection* m_pConnection;
    QString m_strNumber;
    CUiHelper m_ui;
    QLineEdit *m_id, *m_phone, *m_bank, *m_leaveReason, *m_note;
    CDateField *m_birth, *m_hire, *m_workStart, *m_leave;
};

// Leaving the company: the date, the reason and the personnel state to set.
class CLeavingDlg : public QDialog
{
    Q_OBJECT
public:
    CLeavingDlg(CDbConnection* connection, const QString& number, const QString& name, QWidget* parent = nullptr);
    bool Store();

    QDateEdit* DateEntry() const { return m_date; }
    QLineEdit* ReasonEntry() const { return m_reason; }
    QComboBox* StatePicker() const { return m_state; }

private:
    CDbConnection* m_pConnection;
    QString m_strNumber;
    CUiHelper m_ui;
    QDateEdit* m_date;
    QLineEdit* m_reason;
    QComboBox* m_state;
};

// One employee's moves between departments and posts, oldest first.
class CTransferListDlg : public QDialog
{
    Q_OBJECT
public:
    CTransferListDlg(CDbConnection* connection, const QString& number, const QString& name, QWidget* parent = nullptr);
    CListView& List() const { return *m_list; }

private:
    CDbRecordset m_recordset;
    CListView* m_list;
};

// "到期提醒": what is due on the day (DueReminders), and "不再提醒今天".
class CReminderDlg : public QDialog
{
    Q_OBJECT
public:
    CReminderDlg(std::vector<ReminderItem> items, QWidget* parent = nullptr);
    CListView& List() const { return *m_list; }
    bool HideToday() const;

private:
    CListView* m_list;
    QCheckBox* m_hideToday;
};

// The file in the working folder that holds the day on which "不再提醒今天" was ticked.
inline const QString kRemindersHiddenFile = QStringLiteral("reminders-hidden");
// After the login: the list of the day unless it is empty or hidden for the day.
void ShowRemindersAfterLogin(CDbConnection& connection, QWidget* parent);
// 人事管理 → 到期提醒: the list of the day, also when empty.
void ShowReminders(CDbConnection& connection, QWidget* parent);
