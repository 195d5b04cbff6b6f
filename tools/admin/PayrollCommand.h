#pragma once
#include <QStringList>

#include <functional>

class CDbConnection;

// quorvan-admin payroll YYYY-MM [--department NAME] [--state NAME] [--recompute]
// [--dry-run]: the month's payroll run of the employees selected, every basic
// pay carried from the latest earlier month.

// The arguments after "payroll"; the exit code (0 stored or nothing to store, 1
// a row refused or a failure, nothing stored then), or kPayrollUsageFault.
inline constexpr int kPayrollUsageFault = -1;
int RunPayrollCommand(const QStringList& arguments,
                      const std::function<bool(CDbConnection&, bool forChanges)>& connect);
