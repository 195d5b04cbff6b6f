#pragma once
#include "screens/records/MaintenanceDlg.h"

#include <optional>

enum class Role;

// Operator accounts and their roles. Passwords are stored as hashes, typed
// twice; a click never shows one. The last 系统管理员 stays one.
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
};
