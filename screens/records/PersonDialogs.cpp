#include "screens/records/PersonDialogs.h"

#include "base/AppGlobals.h"
#include "controls/ListView.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "controls/ListFill.h"
#include "data/NumberText.h"
#include "domain/records/PersonStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

QString Caption(const QString& what, const QString& number, const QString& name)
{
    return QStringLiteral("%1 - %2 %3").arg(what, number, name.trimmed());
}

// The form above OK and Cancel; OK closes the dialog once store has stored.
void LayOutForm(QDialog* dialog, QFormLayout* form, const std::function<bool()>& store, int minimumWidth)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, store] {
        if (store()) dialog->accept();
    });
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(minimumWidth);
}

}  // namespace

// ---- CDateField ----

CDateField::CDateField(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 31));
    setMaximumDate(QDate::currentDate());
    setSpecialValueText(QStringLiteral(" "));
    Clear();
}

QString CDateField::Text() const { return IsEmpty() ? QString() : DateText(date()); }

void CDateField::SetText(const QString& text)
{
    const QDate d = DateOf(text);
    if (d.isValid() && d > maximumDate()) setMaximumDate(d);
    setDate(d.isValid() ? d : minimumDate());
}

// ---- CProfileDlg ----

CProfileDlg::CProfileDlg(CDbConnection* connection, const QString& number, const QString& name, QWidget* parent)
    : QDialog(parent), m_pConnection(connection), m_strNumber(number)
{
    setWindowTitle(Caption(QStringLiteral("员工档案"), number, name));
    auto* form = new QFormLayout;
    m_id = AddLine(*form, QStringLiteral("身份证号(&I)："), QStringLiteral("身份证号"));
    m_id->setMaxLength(18);
    m_birth = AddDate(*form, QStringLiteral("出生日期(&B)："), QStringLiteral("出生日期"));
    m_hire = AddDate(*form, QStringLiteral("入职日期(&H)："), QStringLiteral("入职日期"));
    m_workStart = AddDate(*form, QStringLiteral("参加工作日期(&W)："), QStringLiteral("参加工作日期"));
    m_phone = AddLine(*form, QStringLiteral("联系电话(&P)："), QStringLiteral("联系电话"));
    m_bank = AddLine(*form, QStringLiteral("银行账号(&K)："), QStringLiteral("银行账号"));
    m_leave = AddDate(*form, QStringLiteral("离职日期(&L)："), QStringLiteral("离职日期"));
    m_leaveReason = AddLine(*form, QStringLiteral("离职原因(&R)："), QStringLiteral("离职原因"));
    m_note = AddLine(*form, QStringLiteral("备注(&N)："), QStringLiteral("备注"));
    LayOutForm(
        this, form, [this] { return Store(); }, 420);

    CDbAction action(m_pConnection);
    if (m_pConnection)
        if (const std::optional<PersonProfile> profile = LoadProfile(*m_pConnection, number)) Show(*profile);
}

QLineEdit* CProfileDlg::AddLine(QFormLayout& form, const QString& caption, const QString& column)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(column);
    auto* label = new QLabel(caption, this);
    label->setBuddy(edit);
    form.addRow(label, edit);
    return edit;
}

CDateField* CProfileDlg::AddDate(QFormLayout& form, const QString& caption, const QString& column)
{
    auto* field = new CDateField(this);
    field->setObjectName(column);
    auto* clear = new QToolButton(this);
    clear->setText(QStringLiteral("清空"));
    clear->setToolTip(QStringLiteral("清空") + column);
    connect(clear, &QToolButton::clicked, field, &CDateField::Clear);
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(clear);
    auto* label = new QLabel(caption, this);
    label->setBuddy(field);
    form.addRow(label, row);
    return field;
}

PersonProfile CProfileDlg::Entered() const
{
    PersonProfile p;
    p.number = m_strNumber;
    p.idNumber = m_id->text().trimmed();
    p.birthDate = m_birth->Text();
    p.hireDate = m_hire->Text();
    p.workStartDate = m_workStart->Text();
    p.phone = m_phone->text().trimmed();
    p.bankAccount = m_bank->text().trimmed();
    p.leaveDate = m_leave->Text();
    p.leaveReason = m_leaveReason->text();
    p.note = m_note->text();
    return p;
}

void CProfileDlg::Show(const PersonProfile& p)
{
    m_id->setText(p.idNumber);
    m_birth->SetText(p.birthDate);
    m_hire->SetText(p.hireDate);
    m_workStart->SetText(p.workStartDate);
    m_phone->setText(p.phone);
    m_bank->setText(p.bankAccount);
    m_leave->SetText(p.leaveDate);
    m_leaveReason->setText(p.leaveReason);
    m_note->setText(p.note);
}

bool CProfileDlg::Store()
{
    if (!m_pConnection) return false;
    CDbAction action(m_pConnection);
    const PersonProfile p = Entered();
    const QDate today = QDate::currentDate();
    const QString message = CheckProfileAgainstDatabase(*m_pConnection, p, today);
    if (action.Faulted()) return false;
    if (!message.isEmpty()) {
        m_ui.ShowWarning(message);
        return false;
    }
    return StoreProfile(*m_pConnection, p, today) && !action.Faulted();
}

// ---- CLeavingDlg ----

CLeavingDlg::CLeavingDlg(CDbConnection* connection, const QString& number, const QString& name, QWidget* parent)
    : QDialog(parent), m_pConnection(connection), m_strNumber(number)
{
    setWindowTitle(Caption(QStringLiteral("离职"), number, name));
    auto* form = new QFormLayout;
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("离职日期"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_date->setDateRange(QDate(1900, 1, 1), QDate::currentDate());
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("离职原因"));
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("人员状态"));
    const std::pair<const char*, QWidget*> rows[] = {
        {"离职日期(&D)：", m_date}, {"离职原因(&R)：", m_reason}, {"人员状态(&S)：", m_state}};
    for (const auto& [caption, widget] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(widget);
        form->addRow(label, widget);
    }
    LayOutForm(
        this, form, [this] { return Store(); }, 360);

    CDbAction action(m_pConnection);
    CDbRecordset rs;
    rs.SetConnection(m_pConnection);
    if (m_pConnection && rs.Open(QStringLiteral("select 状态名 from 人员状态 order by 状态号"))) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QString state;
            rs.GetValueString(0, state);
            m_state->addItem(state.trimmed());
        }
    }
    const int leaving = m_state->findText(kLeavingState);
    m_state->setCurrentIndex(leaving >= 0 ? leaving : (m_state->count() > 0 ? 0 : -1));
}

bool CLeavingDlg::Store()
{
    if (!m_pConnection) return false;
    CDbAction action(m_pConnection);
    const std::optional<PersonProfile> profile = LoadProfile(*m_pConnection, m_strNumber);
    if (!profile) return false;
    const QDate hire = DateOf(profile->hireDate);
    if (hire.isValid() && m_date->date() < hire) {
        m_ui.ShowWarning(QStringLiteral("离职日期不能早于入职日期！"));
        return false;
    }
    if (m_state->currentIndex() < 0) {
        m_ui.ShowWarning(QStringLiteral("人员状态不能为空！"));
        return false;
    }
    return RecordLeaving(*m_pConnection, m_strNumber, m_date->date(), m_reason->text(), m_state->currentText()) &&
           !action.Faulted();
}

// ---- CTransferListDlg ----

CTransferListDlg::CTransferListDlg(CDbConnection* connection, const QString& number, const QString& name,
                                   QWidget* parent)
    : QDialog(parent), m_list(new CListView(this))
{
    setWindowTitle(Caption(QStringLiteral("调动记录"), number, name));
    m_list->setObjectName(QStringLiteral("list"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭(&C)"));
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(close);
    resize(640, 320);

    CDbAction action(connection);
    m_recordset.SetConnection(connection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);
    if (connection)
        FillListView(m_recordset, *m_list,
                     QStringLiteral("select 日期, 原部门, 新部门, 原职位, 新职位, 原因 from 调动记录 where 员工号=? "
                                    "order by 日期"),
                     {NumberParam(number)});
}

// ---- CReminderDlg ----

CReminderDlg::CReminderDlg(std::vector<ReminderItem> items, QWidget* parent)
    : QDialog(parent), m_list(new CListView(this)), m_hideToday(new QCheckBox(QStringLiteral("不再提醒今天(&H)"), this))
{
    setWindowTitle(QStringLiteral("到期提醒"));
    m_list->setObjectName(QStringLiteral("list"));
    m_hideToday->setObjectName(QStringLiteral("hideToday"));
    const QStringList titles = {QStringLiteral("员工号"), QStringLiteral("姓名"), QStringLiteral("事项"),
                                QStringLiteral("日期"), QStringLiteral("剩余天数")};
    const int widths[] = {60, 80, 200, 100, 80};
    for (int i = 0; i < titles.size(); ++i) m_list->InsertColumn(i, titles[i], widths[i]);
    std::vector<QStringList> rows;
    for (const ReminderItem& item : items)
        rows.push_back({QString::number(item.employee), item.name, item.What(), DateText(item.date),
                        item.date.isValid() ? QString::number(item.daysLeft) : QString()});
    m_list->SetRows(std::move(rows));
    auto* summary = new QLabel(items.empty() ? QStringLiteral("今天没有到期的事项。")
                                             : QStringLiteral("共%1项需要办理。").arg(items.size()),
                               this);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭(&C)"));
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_hideToday);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_list);
    layout->addLayout(bottom);
    resize(600, 360);
}

bool CReminderDlg::HideToday() const { return m_hideToday->isChecked(); }

namespace {

void RunReminders(CDbConnection& connection, QWidget* parent, bool afterLogin)
{
    const QDate today = QDate::currentDate();
    if (afterLogin && (RemindersHiddenOn(kRemindersHiddenFile, today) || !HasPersonTables(connection))) return;
    std::vector<ReminderItem> items;
    {
        CDbAction action(&connection);
        items = LoadDueReminders(connection, today, ReadReminderWindows(QString::fromUtf8(g_strIniFile)));
        if (action.Faulted()) return;
    }
    if (afterLogin && items.empty()) return;
    CReminderDlg dialog(std::move(items), parent);
    dialog.exec();
    if (dialog.HideToday()) HideRemindersOn(kRemindersHiddenFile, today);
}

}  // namespace

void ShowRemindersAfterLogin(CDbConnection& connection, QWidget* parent) { RunReminders(connection, parent, true); }

void ShowReminders(CDbConnection& connection, QWidget* parent) { RunReminders(connection, parent, false); }
