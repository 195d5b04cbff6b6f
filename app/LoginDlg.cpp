#include "app/LoginDlg.h"

#include "base/MessagePresenter.h"
#include "base/PasswordHash.h"
#include "domain/records/LoginCheck.h"
#include "domain/records/LoginThrottle.h"
#include "controls/IconButton.h"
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
    // CheckOperatorLogin needs a result set that is already bound to the connection.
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
    const LoginAttempt attempt = AttemptLogin(m_pConnection, m_recordset, m_throttle, typedName, typedPassword);
    WipeText(typedPassword);  // the entry keeps its copy for another try, until the dialog ends
    if (attempt.outcome == LoginAttempt::Outcome::Admitted) {
        CUiHelper::WipeEntry(password);
        CTemplateDialog::OnOK();
        return;
    }
    // A fault of the database has been shown; it says nothing about the password.
    if (const QString refusal = LoginRefusalText(attempt, typedName); !refusal.isEmpty()) m_ui.ShowWarning(refusal);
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
