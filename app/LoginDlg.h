#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "controls/ControlIds.h"
#include "base/Settings.h"
#include "domain/records/LoginCheck.h"

#include <memory>
#include <optional>

class CDbConnection;
class CLoginThrottle;

// The login (template 130): an operator name and password checked against the
// operator table. DoModal gives IDOK once they were accepted and IDCANCEL when
// the operator gave up; a refused attempt leaves the dialog open. A name that
// failed too often must wait (CLoginThrottle, by default one on the connection)
// before it is checked again; a fault of the database is shown as such and
// does not count as a failure.
//
// With operator accounts the server checks the password: the dialog connects
// as the typed operator, who must also be in the operator table. Whatever the
// server refused (the password, the name, the account), the operator reads
// "用户名或密码错误！"; the server's text goes nowhere, and a failure is counted
// by the throttle without a 操作日志 row (no account is there to write it; the
// server logs the refused connection).
class CLoginDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kUserNameEdit = IDC_LOGIN_NAME;
    static constexpr int kPasswordEdit = IDC_LOGIN_PASSWORD;

    explicit CLoginDlg(CDbConnection* connection, QWidget* parent = nullptr, CLoginThrottle* throttle = nullptr);
    ~CLoginDlg() override;
    // The operators are the server's accounts on the settings' server.
    void UseOperatorAccounts(const ServerSettings& settings) { m_accounts = settings; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // Focus and selection for typing the name anew.
    void SelectUserName();
    // Connects as the operator: Refused when the server refused the name or the
    // password or the account is no operator, Faulted after a fault was shown.
    LoginAttempt::Outcome ConnectAsOperator(const QString& name, const QString& password);

    CDbConnection* m_pConnection;
    std::unique_ptr<CLoginThrottle> m_ownThrottle;
    CLoginThrottle& m_throttle;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
    std::optional<ServerSettings> m_accounts;
};
