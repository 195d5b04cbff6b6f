#include "app/LoginDlg.h"

#include "base/MessagePresenter.h"
#include "base/PasswordHash.h"
#include "domain/records/LoginCheck.h"
#include "domain/records/LoginThrottle.h"
#include "controls/IconButton.h"
#include "data/DbAction.h"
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

    CDbAction action(m_pConnection);
    const bool accepted = m_pConnection && CheckOperatorLogin(*m_pConnection, m_recordset, typedName, typedPassword);
    m_recordset.Close();
    WipeText(typedPassword);  // the entry keeps its copy for another try, until the dialog ends
    if (accepted) {
        CUiHelper::WipeEntry(password);
        m_throttle.Succeeded(typedName);
        CTemplateDialog::OnOK();
        return;
    }
    // A fault of the database has been shown; it says nothing about the password.
    if (!action.Faulted()) {
        m_throttle.Failed(typedName);
        m_ui.ShowWarning(QStringLiteral("用户名或密码错误！"));
    }
    SelectUserName();
}

void CLoginDlg::SelectUserName()
{
    // Typing replaces the refused name at once.
    if (auto* name = Control<QLineEdit>(kUserNameEdit)) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}
