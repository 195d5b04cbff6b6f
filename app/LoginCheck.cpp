#include "app/LoginCheck.h"

#include "app/PasswordHash.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"
#include "records/AuditTrail.h"

bool CheckOperatorLogin(CDbConnection& connection, CDbRecordset& recordset, const QString& typedName,
                        const QString& typedPassword)
{
    if (!recordset.Open(QStringLiteral("select 用户名,密码 from 操作用户 where rtrim(用户名)=?"),
                        {TextParam(typedName)}))
        return false;
    if (recordset.GetRecordCount() != 1) return false;

    QString storedName, storedPassword;
    if (!recordset.GetValueString(QStringLiteral("用户名"), storedName) ||
        !recordset.GetValueString(QStringLiteral("密码"), storedPassword))
        return false;
    const QString rowName = storedName;  // as stored, to address the row again
    storedName = TrimCWhiteSpace(storedName);
    storedPassword = TrimCWhiteSpace(storedPassword);

    if (storedName != typedName) return false;
    if (IsPasswordHash(storedPassword)) {
        if (!VerifyPassword(storedPassword, typedPassword)) return false;
        connection.SetOperatorName(storedName);
        return true;
    }

    if (storedPassword != typedPassword) return false;
    connection.SetOperatorName(storedName);
    // An older database kept the password itself: keep its hash from now on.
    const QString hash = HashPassword(typedPassword);
    if (!hash.isEmpty()) {
        ExecuteAndLog(connection, QStringLiteral("update 操作用户 set 密码=? where 用户名=?"),
                      {TextParam(hash), TextParam(rowName)},
                      {QStringLiteral("操作用户"), StatementKind::Update, {QStringLiteral("用户名")}, {QStringLiteral("密码")}});
    }
    return true;
}
