#pragma once
#include "screens/records/MaintenanceDlg.h"

// Training courses. The department picked narrows the employee picker and
// decides which list rows show an employee's name and department.
class CTrainingDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    static constexpr int kDepartmentPicker = IDC_DEPARTMENT;

    explicit CTrainingDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    void SetUpPickers() override;
    void ClearInput() override;
    StatementParams ListParams() const override;
    void OnSelChangeDepartment();
    void FillEmployeeCombo();
};
