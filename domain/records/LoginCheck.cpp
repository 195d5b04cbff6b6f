#include "domain/records/LoginCheck.h"

#include "base/PasswordHash.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/LoginThrottle.h"
#include "domain/records/Roles.h"

bool CheckOperatorLogin(CDbConnection& connection, CDbRecordset& recordset, const QString& typedName,
                        const QString& typedPassword)
{
    QString storedName, storedPassword;
    const bool oneRow = recordset.Open(QStringLiteral("select 用户名,密码 from 操作用户 where rtrim(用户名)=?"),
                                       {TextParam(typedName)}) &&
                        recordset.GetRecordCount() == 1 &&
                        recordset.GetValueString(QStringLiteral("用户名"), storedName) &&
                        recordset.GetValueString(QStringLiteral("密码"), storedPassword);
    const QString rowName = storedName;  // as stored, to address the row again
    storedName = TrimCWhiteSpace(storedName);
    storedPassword = TrimCWhiteSpace(storedPassword);
    const bool nameMatches = oneRow && storedName == typedName;
    const bool hashed = nameMatches && IsPasswordHash(storedPassword);

    // Exactly one verification on every attempt, against the dummy when there is no
    // hash to check, so the time taken tells nothing about the name.
    const bool verified = VerifyPassword(hashed ? storedPassword : DummyPasswordHash(), typedPassword);
    if (!nameMatches || (hashed && !verified) || (!hashed && storedPassword != typedPassword)) return false;
    connection.SetOperatorName(storedName);
    // From here every command and store asks the role (none: nothing is allowed).
    const std::optional<Role> role = ReadOperatorRole(connection, storedName);
    connection.SetOperatorRole(role ? RoleName(*role) : QString());
    if (hashed) return true;

    // An older database kept the password itself: keep its hash from now on. When
    // the row cannot be changed the login still succeeds, and the next one retries.
    const QString hash = HashPassword(typedPassword);
    if (!hash.isEmpty()) {
        const ChangeStatement update =
            UpdateSet(QStringLiteral("操作用户"), {QStringLiteral("密码")}, {QStringLiteral("用户名")});
        ExecuteAndLogQuietly(connection, update.sql, {TextParam(hash), TextParam(rowName)}, update.audited);
    }
    return true;
}

std::optional<bool> OperatorStillExists(CDbConnection& connection)
{
    const QString name = connection.OperatorName();
    if (name.isEmpty()) return true;
    const auto rows =
        connection.Query(QStringLiteral("select count(*) from 操作用户 where rtrim(用户名)=?"), {TextParam(name)});
    if (!rows || rows->RowCount() != 1) return std::nullopt;
    return rows->Value(0, 0).integer > 0;
}

LoginAttempt AttemptLogin(CDbConnection* connection, CDbRecordset& recordset, CLoginThrottle& throttle,
                          const QString& typedName, const QString& typedPassword)
{
    if (const int wait = throttle.SecondsToWait(typedName); wait > 0) return {LoginAttempt::Outcome::MustWait, wait};
    CDbAction action(connection);
    const bool accepted = connection && CheckOperatorLogin(*connection, recordset, typedName, typedPassword);
    recordset.Close();
    if (accepted) {
        throttle.Succeeded(typedName);
        return {LoginAttempt::Outcome::Admitted};
    }
    if (action.Faulted()) return {LoginAttempt::Outcome::Faulted};
    throttle.Failed(typedName);
    return {LoginAttempt::Outcome::Refused};
}

LoginAttempt AttemptUnlock(CDbConnection& connection, CDbRecordset& recordset, CLoginThrottle& throttle,
                           const QString& typedPassword)
{
    const QString name = connection.OperatorName();
    {
        // The same action as the check: a fault here ends the attempt with one box.
        CDbAction action(&connection);
        const std::optional<bool> exists = OperatorStillExists(connection);
        if (action.Faulted()) return {LoginAttempt::Outcome::Faulted};
        if (exists == false) return {LoginAttempt::Outcome::OperatorGone};
    }
    return AttemptLogin(&connection, recordset, throttle, name, typedPassword);
}

QString LoginRefusalText(const LoginAttempt& attempt, const QString& typedName)
{
    switch (attempt.outcome) {
    case LoginAttempt::Outcome::MustWait:
        return QStringLiteral("用户“%1”登录失败次数过多，请等待%2秒后再试。").arg(typedName).arg(attempt.secondsToWait);
    case LoginAttempt::Outcome::Refused: return QStringLiteral("用户名或密码错误！");
    default: return {};
    }
}
