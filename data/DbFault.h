#pragma once
#include <QByteArray>
#include <QString>

// What a failed statement tells about the database, as far as the operator is
// concerned. A refusal is the statement's own fault (a duplicate key, a text in
// a number column, a missing table) and keeps its usual message; every other
// class says the database could not take the statement at all, and is shown
// once per action (CDbAction) with its own text.
enum class DbFault { None, Refused, Lost, NotAnswering, Locked, ReadOnly, Full };

// SQLite's extended result code of the failure.
DbFault ClassifySqliteFailure(int extendedCode);
// PostgreSQL: whether libpq counts the connection as bad, the failure's
// SQLSTATE (empty when the server sent none), and whether the watchdog ended
// the wait for the server.
DbFault ClassifyPostgresFailure(bool connectionBad, const QByteArray& sqlState, bool deadlinePassed);

// The box text of a fault class; empty for None and Refused.
QString FaultMessage(DbFault fault);
