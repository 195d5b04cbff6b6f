#pragma once
#include <QStringList>

#include <functional>

class CDbConnection;

// quorvan-admin import employees|attendance|contracts [--skip-bad] [--dry-run] FILE: the
// rows of FILE into 员工 or 考勤 of the database SysSet.ini names. Asks nothing
// and reads no standard input.

// The arguments after "import"; the exit code, or kImportUsageFault when they
// are not a valid command (the caller then prints the help on stderr, exit 2).
inline constexpr int kImportUsageFault = -1;
// connect opens the database, for changes or (a dry run) only to read, and
// says why it cannot on stderr.
int RunImportCommand(const QStringList& arguments, const std::function<bool(CDbConnection&, bool forChanges)>& connect);
