#include "records/OperatorUserDlg.h"

#include "app/PasswordHash.h"

#include <QLineEdit>

namespace {

enum { UserName, Password };
constexpr ParamClass T = ParamClass::Text;
constexpr int kPasswordBox = 1007;

MaintenanceScreen Screen()
{
    MaintenanceScreen s;
    s.templateId = 132;
    s.listId = 1008;
    s.listQuery = QStringLiteral("select 用户名 from 操作用户 order by 用户名");
    // No widths: the list keeps the fill's width and is never disabled.
    s.fields = {{MaintenanceField::Edit, 1009, 0}, {MaintenanceField::Edit, kPasswordBox, -1}};
    s.checks = {{UserName, QStringLiteral("用户名不能为空！")}};
    s.insert = {QStringLiteral("insert into 操作用户 values(?,?)"), {{UserName, T}, {Password, T}}};
    s.update = {QStringLiteral("update 操作用户 set 密码=? where 用户名=?"), {{Password, T}, {UserName, T}}};
    s.remove = {QStringLiteral("delete from 操作用户 where 用户名=?"), {{UserName, T}}};
    return s;
}

}  // namespace

COperatorUserDlg::COperatorUserDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(), connection, parent)
{
}

void COperatorUserDlg::OnClickList()
{
    CMaintenanceDlg::OnClickList();
    FieldRef(Password).clear();
    Control<QLineEdit>(kPasswordBox)->clear();
}

StatementParams COperatorUserDlg::ParamsOf(const MaintenanceStatement& statement) const
{
    StatementParams params = CMaintenanceDlg::ParamsOf(statement);
    // The password never reaches the database in the clear.
    for (size_t i = 0; i < statement.values.size(); ++i)
        if (statement.values[i].field == Password) {
            params[i].value = HashPassword(params[i].value);
            // Should hashing ever fail, the statement fails as refused rather than store an empty password.
            if (params[i].value.isEmpty()) params[i].paramClass = ParamClass::Number;
        }
    return params;
}

bool COperatorUserDlg::MayRun(const MaintenanceStatement& statement)
{
    if (&statement != &m_screen.insert) return true;
    m_strSql = QStringLiteral("select 用户名 from 操作用户 where 用户名=?");
    m_recordset.Open(m_strSql, {TextParam(Field(UserName))});
    if (m_recordset.GetRecordCount() > 0) {
        m_ui.ShowWarning(QStringLiteral("用户名") + Field(UserName) + QStringLiteral("已经存在！"));
        return false;  // the list is not reloaded and the boxes keep their text
    }
    return true;
}
