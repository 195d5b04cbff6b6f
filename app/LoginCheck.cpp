#include "app/LoginCheck.h"

#include "app/PasswordHash.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/NumberText.h"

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
    if (IsPasswordHash(storedPassword)) return VerifyPassword(storedPassword, typedPassword);

    if (storedPassword != typedPassword) return false;
    // An older database kept the password itself: keep its hash from now on.
    const QString hash = HashPassword(typedPassword);
    if (!hash.isEmpty()) {
        connection.Execute(QStringLiteral("update 操作用户 set 密码=? where 用户名=?"),
                           {TextParam(hash), TextParam(rowName)}, CDbRecordset::adCmdText);
    }
    return true;
}
