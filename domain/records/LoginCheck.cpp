#include "domain/records/LoginCheck.h"

#include "base/MessagePresenter.h"
#include "base/PasswordHash.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/LoginThrottle.h"
#include "domain/records/Roles.h"

namespace {

// The operator's one row: its name as stored, and its password field unless
// storedPassword is null (an account's login, which may not read it); false
// unless exactly one row matches and its trimmed name is the typed one.
bool FindOperatorRow(CDbRecordset& recordset, const QString& typedName, QString& rowName, QString* storedPassword)
{
    QString storedName;
    const QString columns = storedPassword ? QStringLiteral("用户名,密码") : QStringLiteral("用户名");
    const bool oneRow = recordset.Open(QStringLiteral("select %1 from 操作用户 where rtrim(用户名)=?").arg(columns),
                                       {TextParam(typedName)}) &&
                        recordset.GetRecordCount() == 1 &&
                        recordset.GetValueString(QStringLiteral("用户名"), storedName) &&
                        (!storedPassword || recordset.GetValueString(QStringLiteral("密码"), *storedPassword));
    rowName = storedName;  // as stored, to address the row again
    if (storedPassword) *storedPassword = TrimCWhiteSpace(*storedPassword);
    return oneRow && TrimCWhiteSpace(storedName) == typedName;
}

// From here every command and store asks the role (none: nothing is allowed).
void Admit(CDbConnection& connection, const QString& name)
{
    connection.SetOperatorName(name);
    const std::optional<Role> role = ReadOperatorRole(connection, name);
    connection.SetOperatorRole(role ? RoleName(*role) : QString());
}

}  // namespace

bool CheckOperatorLogin(CDbConnection& connection, CDbRecordset& recordset, const QString& typedName,
                        const QString& typedPassword)
{
    QString rowName, storedPassword;
    const bool nameMatches = FindOperatorRow(recordset, typedName, rowName, &storedPassword);
    const bool hashed = nameMatches && IsPasswordHash(storedPassword);

    // Exactly one verification on every attempt, against the dummy when there is no
    // hash to check, so the time taken tells nothing about the name.
    const bool verified = VerifyPassword(hashed ? storedPassword : DummyPasswordHash(), typedPassword);
    // A row without a password (an operator account of the server's) never opens
    // without the server: an empty typed password would match it.
    if (!nameMatches || (hashed && !verified) ||
        (!hashed && (storedPassword.isEmpty() || storedPassword != typedPassword)))
        return false;
    Admit(connection, typedName);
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

bool CheckOperatorAccount(CDbConnection& connection, CDbRecordset& recordset, const QString& typedName)
{
    QString rowName;
    if (!FindOperatorRow(recordset, typedName, rowName, nullptr)) return false;
    Admit(connection, typedName);
    return true;
}

LoginAttempt AttemptCheckedLogin(CLoginThrottle& throttle, const QString& typedName,
                                 const std::function<LoginAttempt::Outcome()>& check)
{
    if (const int wait = throttle.SecondsToWait(typedName); wait > 0) return {LoginAttempt::Outcome::MustWait, wait};
    const LoginAttempt::Outcome outcome = check();
    if (outcome == LoginAttempt::Outcome::Admitted) throttle.Succeeded(typedName);
    if (outcome == LoginAttempt::Outcome::Refused) throttle.Failed(typedName);
    return {outcome};
}

LoginAttempt AttemptLogin(CDbConnection* connection, CDbRecordset& recordset, CLoginThrottle& throttle,
                          const QString& typedName, const QString& typedPassword)
{
    return AttemptCheckedLogin(throttle, typedName, [&] {
        CDbAction action(connection);
        const bool accepted = connection && CheckOperatorLogin(*connection, recordset, typedName, typedPassword);
        recordset.Close();
        if (accepted) return LoginAttempt::Outcome::Admitted;
        return action.Faulted() ? LoginAttempt::Outcome::Faulted : LoginAttempt::Outcome::Refused;
    });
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
    if (!connection.OperatorAccounts()) return AttemptLogin(&connection, recordset, throttle, name, typedPassword);
    // The password is the server's: a second session of the account tells.
    return AttemptCheckedLogin(throttle, name, [&] {
        bool refused = false;
        if (connection.AccountAdmits(typedPassword, refused)) return LoginAttempt::Outcome::Admitted;
        if (refused) return LoginAttempt::Outcome::Refused;
        ShowWarningBox(kCannotConnect);
        return LoginAttempt::Outcome::Faulted;
    });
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
