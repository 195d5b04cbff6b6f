#pragma once
#include <QStringList>

// quorvan-admin: sets up and inspects the database the program opens (the
// SysSet.ini of the working directory, or its defaults). Returns the exit code.
int RunAdminCommand(const QStringList& arguments);

class CDbConnection;
struct ServerSettings;

// Shared by the commands of the tool.
// Whether the settings name the embedded database, and how messages name the database.
bool IsEmbedded(const ServerSettings& s);
QString Describe(const ServerSettings& s);
// Connects, or says "cannot connect to <database>" on standard error.
bool Connect(CDbConnection& c, const ServerSettings& s);
// Who the audit trail names for the changes of this tool: "quorvan-admin:<login name>".
QString AdminOperatorName();
