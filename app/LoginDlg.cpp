#include "app/LoginDlg.h"

#include "app/LoginCheck.h"
#include "app/MessagePresenter.h"
#include "controls/IconButton.h"
#include "res/DialogTemplates.h"

#include <QLineEdit>

CLoginDlg::CLoginDlg(CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(IDD_LOGIN, parent), m_pConnection(connection)
{
}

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
    const QString typedPassword = password ? password->text() : QString();

    const bool accepted =
        m_pConnection && CheckOperatorLogin(*m_pConnection, m_recordset, typedName, typedPassword);
    m_recordset.Close();
    if (accepted) {
        CTemplateDialog::OnOK();
        return;
    }

    m_ui.ShowWarning(QStringLiteral("用户名或密码错误！"));
    if (name) {
        // Typing replaces the refused name at once.
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}
