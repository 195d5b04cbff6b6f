#pragma once
#include "screens/records/MaintenanceDlg.h"

#include <optional>

enum class Role;

// Operator accounts and their roles. Passwords are stored as hashes, typed
// twice; a click never shows one. The last 系统管理员 stays one. With operator
// accounts each row's login role on the server is made, changed (password,
// group) and dropped with the row, in its transaction; the screen's operator
// then needs CREATEROLE, and the table keeps no password at all.
class COperatorUserDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit COperatorUserDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void ReadInput() override;
    void OnClickList() override;
    void ClearInput() override;
    QString CheckInputFor(StatementKind kind) override;
    bool Run(StatementKind kind) override;
    bool MayRun(StatementKind kind) override;
    bool ChecksStoredKeys() const override
    {
        return false;
    }  // names compare without trailing blanks, after the question
    StatementParams ParamsOf(const MaintenanceStatement& statement) const override;

private:
    std::optional<Role> PickedRole() const;
    // Whether the operators are the server's accounts (the connection's login).
    bool Accounts() const;
    // changed, with the server's refusal shown when false.
    bool AccountChanged(bool changed);
    // The typed password for the operator's account, made with the role when missing.
    bool StoreAccountPassword(Role role);
};
