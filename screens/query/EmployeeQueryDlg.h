#pragma once
#include "screens/query/QueryDlg.h"

// Employees with the training courses they attended.
class CEmployeeQueryDlg : public CQueryDlg
{
    Q_OBJECT
public:
    explicit CEmployeeQueryDlg(CDbConnection* connection, QWidget* parent = nullptr);
};
