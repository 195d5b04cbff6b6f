#pragma once
#include <QString>

class CDbConnection;
struct LoadedRow;

// The rules of operator accounts that the operator screen, the first-run setup
// and quorvan-admin share.

// Why a new or changed password cannot be stored, empty when it can: at least
// eight characters, and not the operator's name (in any case). Passwords stored
// before these rules keep working; only a new one is checked.
QString PasswordProblem(const QString& name, const QString& password);

inline const QString kDeleteCurrentOperator = QStringLiteral("不能删除当前登录的操作员！");
inline const QString kDeleteLastOperator = QStringLiteral("不能删除最后一个操作员！");

struct OperatorDeletion
{
    enum Outcome { Deleted, Current, Last, LastAdmin, Failed };
    Outcome outcome = Failed;
    QString message;  // of Current, Last and LastAdmin
};

// Deletes the operator (names compared as the login compares them) with its
// 操作日志 row and its role, unless it is the operator logged in on this
// connection, the last one or the last 系统管理员. The count is made under the table's write lock, so two desks that
// delete the last two operators at once cannot both succeed. asLoaded: the row
// as the screen loaded it (ExecuteAndLog); a failure has been shown.
OperatorDeletion DeleteOperator(CDbConnection& connection, const QString& name, const LoadedRow* asLoaded = nullptr);
