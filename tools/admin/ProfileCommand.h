#pragma once
#include <QStringList>

#include <functional>

class CDbConnection;

// quorvan-admin profile NUMBER [--pdf FILE]: the employee's 员工档案卡, as text on
// standard output or as an A4 PDF, the ID and bank account numbers masked.
// Whether the command line (with the options before the command) may make a
// command that paints, so that main makes a GUI application object for the fonts.
bool PaintsDocuments(const QStringList& arguments);
// The arguments after the command's name; the exit code, or kProfileUsageFault
// when they are not a valid command (the caller then prints the help, exit 2).
inline constexpr int kProfileUsageFault = -1;
int RunProfileCommand(const QStringList& arguments, const std::function<bool(CDbConnection&)>& connect);
