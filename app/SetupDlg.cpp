#include "app/SetupDlg.h"

#include "base/AppGlobals.h"
#include "base/MessagePresenter.h"
#include "base/Settings.h"
#include "base/WorkFolder.h"
#include "domain/operations/DatabaseSetup.h"
#include "domain/records/Operators.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Names the database of the embedded choice and also prefills the server's database field.
constexpr char kEmbeddedDatabase[] = "Quorvan";

QLineEdit* PasswordEntry()
{
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// While the setup works: a busy cursor, and what the data layer would say in a
// box goes to the log instead, as the dialog reports the outcome itself.
class CQuietWork
{
public:
    CQuietWork() : m_out(&m_text), m_log{m_out, m_out}
    {
        m_previous = SetMessagePresenter([this](const MessageRequest& request) {
            m_out << request.text << '\n';
            return request.defaultButton;
        });
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CQuietWork() { End(); }
    CQuietWork(const CQuietWork&) = delete;
    CQuietWork& operator=(const CQuietWork&) = delete;

    SetupLog& Log() { return m_log; }
    // Before the dialog's own box.
    void End()
    {
        // End runs before a box and again from the destructor. Override cursors form a stack, so a
        // second restore could remove one that belongs to somebody else.
        if (m_ended) return;
        m_ended = true;
        QApplication::restoreOverrideCursor();
        SetMessagePresenter(m_previous);
    }

private:
    // The order of these members matters: m_out writes into m_text and m_log is built from m_out,
    // so each must exist before the next.
    QString m_text;
    QTextStream m_out;
    SetupLog m_log;
    MessagePresenter m_previous;
    bool m_ended = false;
};

void RemoveDatabaseFile(const QString& file)
{
    for (const char* suffix : {"", "-journal", ".lock"}) QFile::remove(file + QLatin1String(suffix));
}

}  // namespace

// The folder should be absolute: paths are built from it after the current directory has changed.
// The directory current at this moment is the one LeaveFolder returns to.
CSetupDlg::CSetupDlg(QString folder, QWidget* parent)
    : QDialog(parent), m_folder(std::move(folder)), m_previousDirectory(QDir::currentPath())
{
    setWindowTitle(QStringLiteral("初始设置"));
    setObjectName(QStringLiteral("CSetupDlg"));
    auto* layout = new QVBoxLayout(this);

    // Widgets are made in their order from the top, which is also the tab order.
    auto* where = new QFormLayout;
    layout->addLayout(where);
    auto* folderLabel = new QLabel(Native(m_folder));
    folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->addRow(QStringLiteral("数据将保存在："), folderLabel);

    auto* choices = new QButtonGroup(this);
    m_empty = new QRadioButton(QStringLiteral("新建空数据库"));
    m_demo = new QRadioButton(QStringLiteral("新建演示数据库"));
    m_server = new QRadioButton(QStringLiteral("连接 PostgreSQL 服务器"));
    for (QRadioButton* button : {m_empty, m_demo, m_server}) {
        choices->addButton(button);
        layout->addWidget(button);
        // A change of choice fires this twice, for the button going off and the one going on. That
        // does no harm, as the handler only derives the enabled state from the buttons.
        connect(button, &QRadioButton::toggled, this, [this] { OnChoiceChanged(); });
    }

    m_operatorGroup = new QGroupBox(QStringLiteral("第一个操作员"));
    layout->addWidget(m_operatorGroup);
    auto* operatorForm = new QFormLayout(m_operatorGroup);
    operatorForm->addRow(QStringLiteral("操作员名："), m_operatorName = new QLineEdit);
    operatorForm->addRow(QStringLiteral("密码："), m_password = PasswordEntry());
    operatorForm->addRow(QStringLiteral("确认密码："), m_passwordAgain = PasswordEntry());

    m_serverGroup = new QGroupBox(QStringLiteral("PostgreSQL 服务器"));
    layout->addWidget(m_serverGroup);
    auto* serverForm = new QFormLayout(m_serverGroup);
    serverForm->addRow(QStringLiteral("主机："), m_host = new QLineEdit);
    serverForm->addRow(QStringLiteral("端口："), m_port = new QLineEdit(QStringLiteral("5432")));
    serverForm->addRow(QStringLiteral("数据库："), m_database = new QLineEdit(QString::fromUtf8(kEmbeddedDatabase)));
    serverForm->addRow(QStringLiteral("用户名："), m_userName = new QLineEdit);
    serverForm->addRow(QStringLiteral("密码："), m_serverPassword = PasswordEntry());

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定(&O)"));
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Checked only now because toggled calls OnChoiceChanged, which needs both group boxes.
    m_empty->setChecked(true);
    OnChoiceChanged();
    m_operatorName->setFocus();
}

int CSetupDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

QRadioButton* CSetupDlg::ChoiceButton(Choice choice) const
{
    switch (choice) {
    case Choice::EmptyDatabase: return m_empty;
    case Choice::DemoDatabase: return m_demo;
    case Choice::Server: return m_server;
    }
    return nullptr;
}

// With no button checked the answer would be EmptyDatabase, the same choice the constructor
// preselects.
CSetupDlg::Choice CSetupDlg::CurrentChoice() const
{
    if (m_server->isChecked()) return Choice::Server;
    return m_demo->isChecked() ? Choice::DemoDatabase : Choice::EmptyDatabase;
}

// Disabling a group box disables the fields inside it but keeps their text, so switching back and
// forth loses nothing.
void CSetupDlg::OnChoiceChanged()
{
    const bool server = CurrentChoice() == Choice::Server;
    m_operatorGroup->setEnabled(!server);
    m_serverGroup->setEnabled(server);
}

QString CSetupDlg::CheckInput() const
{
    QString messages;
    if (CurrentChoice() != Choice::Server) {
        if (m_operatorName->text().trimmed().isEmpty()) messages += QStringLiteral("操作员名不能为空！");
        if (m_password->text().isEmpty())
            messages += QStringLiteral("密码不能为空！");
        else
            messages += PasswordProblem(m_operatorName->text(), m_password->text());
        if (m_password->text() != m_passwordAgain->text()) messages += QStringLiteral("两次输入的密码不一致！");
        return messages;
    }
    if (m_host->text().trimmed().isEmpty()) messages += QStringLiteral("主机不能为空！");
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString port = m_port->text().trimmed();
    const int portNumber = port.toInt();
    if (!digits.match(port).hasMatch() || portNumber < 1 || portNumber > 65535)
        messages += QStringLiteral("端口必须是1到65535之间的整数！");
    if (m_database->text().trimmed().isEmpty()) messages += QStringLiteral("数据库不能为空！");
    if (m_userName->text().trimmed().isEmpty()) messages += QStringLiteral("用户名不能为空！");
    return messages;
}

void CSetupDlg::OnOK()
{
    const QString problems = CheckInput();
    if (!problems.isEmpty()) {
        m_ui.ShowWarning(problems);
        return;
    }
    const Choice choice = CurrentChoice();
    const bool done = choice == Choice::Server ? SetUpServer() : SetUpEmbedded(choice == Choice::DemoDatabase);
    if (!done) return;
    for (QLineEdit* entry : {m_password, m_passwordAgain, m_serverPassword}) CUiHelper::WipeEntry(entry);
    QDialog::accept();
}

// Fills made with the folders created on the way, for the caller to hand to LeaveFolder if a later
// step fails. On failure here they are removed at once and the list is emptied, so the caller has
// nothing to undo.
bool CSetupDlg::EnterFolder(QStringList& made)
{
    if (MakePrivateFolder(m_folder, &made) && QDir::setCurrent(m_folder)) return true;
    LeaveFolder(made);
    made.clear();
    m_ui.ShowError(QStringLiteral("无法建立文件夹\n") + Native(m_folder));
    return false;
}

void CSetupDlg::LeaveFolder(const QStringList& made)
{
    // Moves out first, so the process is not standing in a folder that is about to be removed.
    QDir::setCurrent(m_previousDirectory);
    RemoveMadeFolders(made);
}

bool CSetupDlg::SetUpEmbedded(bool demo)
{
    QStringList made;
    if (!EnterFolder(made)) return false;
    ServerSettings settings;
    settings.host = QStringLiteral(".");
    settings.database = QString::fromUtf8(kEmbeddedDatabase);
    const QString file = EmbeddedDatabaseFile(settings);
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        LeaveFolder(made);
        m_ui.ShowWarning(QStringLiteral("工作文件夹中已经有数据库文件\n") + Native(file));
        return false;
    }

    CQuietWork work;
    if (InitDatabase(settings, demo, work.Log()) != 0) {
        work.End();
        LeaveFolder(made);
        m_ui.ShowError(QStringLiteral("无法建立数据库\n") + Native(file));
        return false;
    }
    if (StoreOperator(settings, m_operatorName->text(), m_password->text(), work.Log(),
                      ToolOperatorName(QStringLiteral("quorvan"))) != 0) {
        work.End();
        RemoveDatabaseFile(file);
        LeaveFolder(made);
        m_ui.ShowError(QStringLiteral("无法建立数据库\n") + Native(file));
        return false;
    }
    const QString ini = QDir(m_folder).absoluteFilePath(QStringLiteral("SysSet.ini"));
    if (!WriteServerSettings(ini, {settings.host, settings.database, {}, {}, {}, {}, {}, {}, {}})) {
        work.End();
        RemoveDatabaseFile(file);
        LeaveFolder(made);
        m_ui.ShowError(QStringLiteral("无法写入设置文件\n") + Native(ini));
        return false;
    }
    return true;
}

// The server is checked before the folder is touched, so a wrong password or an unprepared
// database leaves nothing to undo.
bool CSetupDlg::SetUpServer()
{
    ServerSettings settings;
    // The port travels inside the host value: "db1" and "5432" become "db1:5432".
    settings.host = m_host->text().trimmed() + u':' + m_port->text().trimmed();
    settings.database = m_database->text().trimmed();
    settings.userName = m_userName->text().trimmed();
    settings.password = m_serverPassword->text();
    settings.provider = QStringLiteral("PostgreSQL");

    CQuietWork work;
    const OperatorTableState state = CheckOperatorTable(settings);
    // Called before the switch because its cases show boxes; the destructor's later call then does
    // nothing.
    work.End();
    switch (state) {
    case OperatorTableState::Unreachable:
        m_ui.ShowWarning(QStringLiteral("无法连接数据库服务器，请检查主机、端口、数据库、用户名和密码！"));
        return false;
    case OperatorTableState::NoTable:
        m_ui.ShowWarning(QStringLiteral("数据库中没有操作用户表，请先用 quorvan-admin init 建立数据表！"));
        return false;
    case OperatorTableState::NoOperator:
        m_ui.ShowWarning(QStringLiteral("数据库中还没有操作员，请先用 quorvan-admin add-operator 添加！"));
        return false;
    case OperatorTableState::Ready: break;
    }

    QStringList made;
    if (!EnterFolder(made)) return false;
    const QString ini = QDir(m_folder).absoluteFilePath(QStringLiteral("SysSet.ini"));
    // With a provider set, the writer also stores the user name and the password, so the next
    // start can connect without asking.
    if (!WriteServerSettings(ini, settings)) {
        LeaveFolder(made);
        m_ui.ShowError(QStringLiteral("无法写入设置文件\n") + Native(ini));
        return false;
    }
    return true;
}
