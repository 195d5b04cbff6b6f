#include "app/LoginDlg.h"

#include "base/MessagePresenter.h"
#include "base/PasswordHash.h"
#include "domain/operations/DatabaseSetup.h"
#include "domain/records/LoginCheck.h"
#include "domain/records/LoginThrottle.h"
#include "controls/IconButton.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "controls/DialogTemplates.h"

#include <QLineEdit>

CLoginDlg::CLoginDlg(CDbConnection* connection, QWidget* parent, CLoginThrottle* throttle)
    : CTemplateDialog(IDD_LOGIN, parent), m_pConnection(connection),
      m_ownThrottle(throttle ? nullptr : std::make_unique<CLoginThrottle>(connection)),
      m_throttle(throttle ? *throttle : *m_ownThrottle)
{}

CLoginDlg::~CLoginDlg() = default;

bool CLoginDlg::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    m_recordset.SetConnection(m_pConnection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);
    if (auto* cancel = Control<CIconButton>(IDCANCEL)) cancel->SetButtonIcons(158, 0, 32, 32);
    if (auto* ok = Control<CIconButton>(IDOK)) ok->SetButtonIcons(159, 0, 32, 32);
    if (auto* name = Control<QLineEdit>(kUserNameEdit)) name->setFocus();
    return true;
}

void CLoginDlg::OnOK()
{
    auto* name = Control<QLineEdit>(kUserNameEdit);
    auto* password = Control<QLineEdit>(kPasswordEdit);
    const QString typedName = name ? name->text() : QString();
    QString typedPassword = password ? password->text() : QString();

    // A name that must wait is not checked at all.
    if (const int wait = m_throttle.SecondsToWait(typedName); wait > 0) {
        m_ui.ShowWarning(QStringLiteral("用户“%1”登录失败次数过多，请等待%2秒后再试。").arg(typedName).arg(wait));
        SelectUserName();
        return;
    }

    bool accepted = false;
    bool refused = true;
    if (m_accounts) {
        accepted = m_pConnection && ConnectAsOperator(typedName, typedPassword, refused);
    } else {
        CDbAction action(m_pConnection);
        accepted = m_pConnection && CheckOperatorLogin(*m_pConnection, m_recordset, typedName, typedPassword);
        refused = !action.Faulted();
    }
    m_recordset.Close();
    WipeText(typedPassword);  // the entry keeps its copy for another try, until the dialog ends
    if (accepted) {
        CUiHelper::WipeEntry(password);
        m_throttle.Succeeded(typedName);
        CTemplateDialog::OnOK();
        return;
    }
    // A fault of the database has been shown; it says nothing about the password.
    if (refused) {
        m_throttle.Failed(typedName);
        m_ui.ShowWarning(QStringLiteral("用户名或密码错误！"));
    }
    SelectUserName();
}

bool CLoginDlg::ConnectAsOperator(const QString& name, const QString& password, bool& refused)
{
    // The last operator's session ends before anyone else's begins.
    m_pConnection->Close();
    m_pConnection->SetOperatorName(QString());
    if (!OpenOperatorConnection(*m_pConnection, *m_accounts, name, password)) {
        refused = m_pConnection->OpenRefusedByServer();
        if (!refused) m_ui.ShowError(QStringLiteral("数据库连接失败!"));
        return false;
    }
    if (const QString problem = DeskDatabaseProblem(*m_pConnection); !problem.isEmpty()) {
        m_pConnection->Close();
        refused = false;
        m_ui.ShowError(problem);
        return false;
    }
    CDbAction action(m_pConnection);
    // A server account that is no operator (the tables' owner, say) is refused as well.
    if (CheckOperatorAccount(*m_pConnection, m_recordset, name)) return true;
    refused = !action.Faulted();
    m_recordset.Close();
    m_pConnection->Close();
    return false;
}

void CLoginDlg::SelectUserName()
{
    // Typing replaces the refused name at once.
    if (auto* name = Control<QLineEdit>(kUserNameEdit)) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}
