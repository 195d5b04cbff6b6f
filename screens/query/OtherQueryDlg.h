#pragma once
#include "screens/query/QueryDlg.h"

// Employees with their party membership and their housing, insurance and medical resources.
class COtherQueryDlg : public CQueryDlg
{
    Q_OBJECT
public:
    explicit COtherQueryDlg(CDbConnection* connection, QWidget* parent = nullptr);
};
