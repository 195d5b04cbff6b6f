#pragma once
#include <QStringList>

// quorvan-admin: sets up and inspects the database the program opens (the
// SysSet.ini of the working directory, or its defaults; --user or --workdir
// before the command name another working folder). Returns the exit code.
int RunAdminCommand(const QStringList& arguments);
