#pragma once
#include "screens/records/MaintenanceDlg.h"

// Monthly attendance: hours late, overtime hours and days away on business.
class CAttendanceDlg : public CMaintenanceDlg
{
    Q_OBJECT
public:
    explicit CAttendanceDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    // New figures must be possible ones; a stored row is deleted whatever it holds.
    QString CheckInputFor(StatementKind kind) override;
    // Says so when the month is paid already.
    bool Run(StatementKind kind) override;
};

// After a change of attendance or leave of the entries' employee and month, the
// notice when a salary it moves is stored already.
void NoticePaidMonth(CDbRecordset& rs, const CUiHelper& ui, const QString& employee, const QString& year,
                     const QString& month, bool laterMonthsToo);
