#pragma once
#include "screens/records/MaintenanceDlg.h"

// Housing, insurance and medical benefits, with the total of a clicked row.
class CResourceDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CResourceDlg(CDbConnection* connection, QWidget* parent = nullptr);

    const QString& Total() const { return m_strTotal; }

protected:
    void OnClickList() override;
    void ClearInput() override;

private:
    QString m_strTotal;
};
