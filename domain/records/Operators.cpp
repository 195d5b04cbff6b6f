#include "domain/records/Operators.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Roles.h"

namespace {

constexpr int kShortestPassword = 8;
const QString kOperatorTable = QStringLiteral("操作用户");

}  // namespace

QString PasswordProblem(const QString& name, const QString& password)
{
    QString problems;
    // Characters, not UTF-16 units: "密码" is two.
    if (password.toUcs4().size() < kShortestPassword) problems += QStringLiteral("密码至少需要8个字符！");
    if (password.compare(TrimCWhiteSpace(name), Qt::CaseInsensitive) == 0)
        problems += QStringLiteral("密码不能与用户名相同！");
    return problems;
}

OperatorDeletion DeleteOperator(CDbConnection& connection, const QString& typedName, const LoadedRow* asLoaded)
{
    const QString name = TrimCWhiteSpace(typedName);
    if (!connection.OperatorName().isEmpty() && TrimCWhiteSpace(connection.OperatorName()) == name)
        return {OperatorDeletion::Current, kDeleteCurrentOperator};
    CDbTransaction transaction(connection);
    if (!transaction.IsActive() || !transaction.LockTable(kOperatorTable)) return {};
    CDbRecordset rs;
    rs.SetConnection(&connection);
    int others = 0;
    if (!rs.Open(QStringLiteral("select count(*) from 操作用户 where rtrim(用户名)<>?"), {TextParam(name)}) ||
        !rs.GetValueInt(0, others))
        return {};
    rs.Close();
    if (others == 0) return {OperatorDeletion::Last, kDeleteLastOperator};
    // The roles are locked too: two desks cannot remove the last two administrators at once.
    if (!transaction.LockTable(kRoleTable)) return {};
    const std::optional<bool> noAdmin = WouldLeaveNoAdmin(connection, name, std::nullopt);
    if (!noAdmin) return {};
    if (*noAdmin) return {OperatorDeletion::LastAdmin, kLastAdminMessage};
    if (!ExecuteAndLog(connection, DeleteFrom(kOperatorTable, {QStringLiteral("rtrim(用户名)")}), {TextParam(name)},
                       asLoaded) ||
        !ExecuteAndLog(connection, DeleteFrom(kRoleTable, {QStringLiteral("用户名")}), {TextParam(name)}))
        return {};
    if (!transaction.Commit()) return {};
    return {OperatorDeletion::Deleted, {}};
}
