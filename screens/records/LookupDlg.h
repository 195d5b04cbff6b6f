#pragma once
#include "domain/records/LookupLists.h"
#include "screens/records/MaintenanceDlg.h"

#include <vector>

// One lookup list, departments, personnel states or posts: its rows by number,
// and a number and a name to type. Renaming an entry renames it in the employee
// register too; an entry that an employee holds cannot be deleted.
class CLookupDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    CLookupDlg(LookupKind kind, CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void ReadInput() override;
    QString CheckInputFor(StatementKind kind) override;
    bool Run(StatementKind kind) override;
    void OnModify() override;

private:
    // Whether the clicked row is no longer stored as it was loaded.
    bool IsStale();
    // The row and every employee text that held its old name change in one
    // transaction; any failure leaves all of them as they were.
    bool RenameWithEmployees();

    const LookupList& m_list;
    std::vector<MaintenanceStatement> m_employeeRenames;
    int m_nRenamedEmployees = 0;
};
