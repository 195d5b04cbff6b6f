#pragma once
#include "base/Settings.h"

#include <QString>

class CDbConnection;
class QTextStream;

// Making the database the program opens: the code behind quorvan-admin init and
// add-operator, which the first-run setup runs as well. An embedded database is
// the file <database>.db in the working directory. What each step did goes to
// out, what went wrong to err; the steps return 0, or the tool's exit code.
struct SetupLog
{
    QTextStream& out;
    QTextStream& err;
};

bool IsEmbeddedDatabase(const ServerSettings& s);
// The absolute path of the embedded database file.
QString EmbeddedDatabaseFile(const ServerSettings& s);
// The file, or "database NAME on HOST".
QString DescribeDatabase(const ServerSettings& s);

// Removes what killed backups, restores, migrations and inits left in the
// working folder and beside the embedded database: at the start of every
// command and of the program.
void RemoveDeadLeftoversOf(const ServerSettings& s);

// Opens the connection that the settings name (no message).
bool OpenSettingsConnection(CDbConnection& c, const ServerSettings& s);
// Whether the program works on the connection's database system (SQLite and
// PostgreSQL, natively or through ODBC); any other is only read by a migration.
bool IsSupportedDbms(const CDbConnection& c);

// Connects as the program does; the err line names the database when that fails,
// or when its database system is not one the program works on.
bool ConnectDatabase(CDbConnection& c, const ServerSettings& s, SetupLog& log);
// Connects to a database that is only read, as a migration's source: any
// database system behind ODBC will do.
bool ConnectReadOnlySource(CDbConnection& c, const ServerSettings& s, SetupLog& log);
// The same for a database that should already hold the tables: one made before
// the integer guards gains them (or the next command tries again).
bool ConnectExistingDatabase(CDbConnection& c, const ServerSettings& s, SetupLog& log);

// The current schema (every schema version) with its guards, and with demo the demo rows, in one
// transaction. An embedded database is built under a name of its own and takes
// its real name only when complete; an existing one is never touched. 1 when
// nothing was created.
int InitDatabase(const ServerSettings& s, bool demo, SetupLog& log);

// The settings' desks' role (DeskRole) on a PostgreSQL server: made when
// missing and the account may create roles, then given exactly the desks'
// rights (ServerGrants.h) on the tables there are. True without a DeskRole;
// false after saying why.
bool SetUpDeskRole(CDbConnection& c, const ServerSettings& s, SetupLog& log);
// quorvan-admin upgrade: the schema brought to the program's version with the
// settings' account (the owner's), then the desks' role granted again.
int UpgradeCommand(const ServerSettings& s, SetupLog& log);
// quorvan-admin grant-desk ROLE.
int GrantDeskCommand(const ServerSettings& s, const QString& role, SetupLog& log);

// Who the audit trail names for the changes of a tool: "<tool>:<system user>".
QString ToolOperatorName(const QString& tool);

// For a command that changes rows: connected, brought to the program's schema
// version (a newer database is left as it is), with the integer guards, its
// changes logged as changedBy's.
bool ConnectForChanges(CDbConnection& c, const ServerSettings& s, SetupLog& log, const QString& changedBy);

// Stores the operator (the name trimmed as the login matches it) with the
// argon2id hash of the password: a new row, or the new password of the operator
// of that name, with the role given (by default, a new operator is 系统管理员
// when it is the first one and 查询员 otherwise, and an existing one keeps its
// role). Demoting the last 系统管理员 is refused. 1 when nothing was stored.
int StoreOperator(const ServerSettings& s, const QString& name, const QString& password, SetupLog& log,
                  const QString& changedBy, const QString& roleName = {});
// Gives an existing operator the role (quorvan-admin set-role). 1 when nothing was stored.
int SetOperatorRoleCommand(const ServerSettings& s, const QString& name, const QString& roleName, SetupLog& log,
                           const QString& changedBy);
// Removes the operator of that name, unless it is the last one. 1 when nothing was removed.
int RemoveOperator(const ServerSettings& s, const QString& name, SetupLog& log, const QString& changedBy);

// What a database holds of operators, asked as the program would open it.
enum class OperatorTableState { Unreachable, NoTable, NoOperator, Ready };
OperatorTableState CheckOperatorTable(const ServerSettings& s);
