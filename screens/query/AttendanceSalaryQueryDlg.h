#pragma once
#include "screens/query/QueryDlg.h"

// Stored salaries with the month's attendance and leave days.
class CAttendanceSalaryQueryDlg : public CQueryDlg
{
    Q_OBJECT
public:
    explicit CAttendanceSalaryQueryDlg(CDbConnection* connection, QWidget* parent = nullptr);
};
