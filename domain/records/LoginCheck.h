#pragma once
#include <QString>

#include <optional>

class CDbConnection;
class CDbRecordset;
class CLoginThrottle;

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
// texts are used untrimmed.
//
// On success the connection keeps the operator's name for the audit trail and
// the role (table 操作员角色) that fences every command and store from then on.
// The result set must be bound to the connection; it is left open on the row.
bool CheckOperatorLogin(CDbConnection& connection, CDbRecordset& recordset, const QString& typedName,
                        const QString& typedPassword);

// Whether the operator that the connection holds (the login's) is still in
// 操作用户: a restore or another desk may have removed it. None when the
// table cannot be read (the fault is the next statement's to show); true
// when no operator logged in.
std::optional<bool> OperatorStillExists(CDbConnection& connection);

// How one attempt at the login, or at unlocking the locked desk, went.
struct LoginAttempt
{
    enum class Outcome {
        Admitted,
        MustWait,      // the throttle held the name back; secondsToWait tells how long
        Refused,       // a wrong name or password, counted by the throttle
        Faulted,       // the database failed (the action showed it); says nothing of the password
        OperatorGone,  // unlocking: the operator is no longer in 操作用户
    };
    Outcome outcome = Outcome::Refused;
    int secondsToWait = 0;
};

// The login's OK: a name that must wait is not checked at all; otherwise
// CheckOperatorLogin runs as one database action, and its verdict goes to the
// throttle (a fault of the database counts neither way).
LoginAttempt AttemptLogin(CDbConnection* connection, CDbRecordset& recordset, CLoginThrottle& throttle,
                          const QString& typedName, const QString& typedPassword);

// Unlocking the desk: the login's attempt for the operator the connection
// holds, unless another desk or a restore removed it meanwhile (then nothing
// is counted). A lost connection is reopened by the attempt, as by any
// command, and the password is checked on the new one.
LoginAttempt AttemptUnlock(CDbConnection& connection, CDbRecordset& recordset, CLoginThrottle& throttle,
                           const QString& typedPassword);

// The login's warning for a refused or held-back attempt; empty for the others.
QString LoginRefusalText(const LoginAttempt& attempt, const QString& typedName);
