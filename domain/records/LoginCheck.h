#pragma once
#include <QString>

#include <optional>

class CDbConnection;
class CDbRecordset;

// The operator check of the login, on the operator table 操作用户.
//
// The row is looked up by the typed user name (stored names are compared
// without their trailing blanks, as a fixed-width column pads them). Exactly
// one row must match; its stored name, trimmed, must equal the typed name
// exactly (case and blanks count). The typed password is verified against the
// stored hash; a stored value that is no hash is a password of an older
// database, compared exactly after trimming and, when it matches, replaced by
// its hash without a message (a failed replacement is tried again next time).
// Every attempt runs one password verification, known name or not. The typed
// texts are used untrimmed. A row with an empty password never opens here.
//
// On success the connection keeps the operator's name for the audit trail and
// the role (table 操作员角色) that fences every command and store from then on.
// The result set must be bound to the connection; it is left open on the row.
bool CheckOperatorLogin(CDbConnection& connection, CDbRecordset& recordset, const QString& typedName,
                        const QString& typedPassword);

// The same after the server itself checked the password (the connection is
// the operator's own account, [Server] Login=operator): the operator must have
// its row in 操作用户, matched as above; its password field is not read.
bool CheckOperatorAccount(CDbConnection& connection, CDbRecordset& recordset, const QString& typedName);

// Whether the operator that the connection holds (the login's) is still in
// 操作用户: a restore or another desk may have removed it. None when the
// table cannot be read (the fault is the next statement's to show); true
// when no operator logged in.
std::optional<bool> OperatorStillExists(CDbConnection& connection);
