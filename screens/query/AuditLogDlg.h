#pragma once
#include "screens/query/QueryDlg.h"

// The audit trail, newest first: filtered by a span of days, the operator and
// the table; at most the newest 10,000 rows, with the count of all that match.
class CAuditLogDlg : public CQueryDlg
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 10000;

    explicit CAuditLogDlg(CDbConnection* connection, QWidget* parent = nullptr);

    // The date checks of the two entries, their messages joined; empty when they pass.
    static QString CheckDates(const QString& from, const QString& to);

protected:
    bool OnInitDialog() override;
    void OnQuery() override;
    void RunQuery() override;

private:
    void FillPickers();
};
