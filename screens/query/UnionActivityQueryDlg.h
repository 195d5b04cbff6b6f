#pragma once
#include "screens/query/QueryDlg.h"

// Union activity records with the name of the employee who issued them.
class CUnionActivityQueryDlg : public CQueryDlg
{
    Q_OBJECT
public:
    explicit CUnionActivityQueryDlg(CDbConnection* connection, QWidget* parent = nullptr);
};
