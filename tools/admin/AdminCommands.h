#pragma once
#include <QStringList>

// quorvan-admin: sets up and inspects the database the program opens (the
// SysSet.ini of the working directory, or its defaults). Returns the exit code.
int RunAdminCommand(const QStringList& arguments);
