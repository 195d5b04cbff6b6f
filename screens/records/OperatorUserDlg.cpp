#include "screens/records/OperatorUserDlg.h"

#include "base/PasswordHash.h"
#include "controls/ControlIds.h"
#include "data/DbConnection.h"
#include "data/NumberText.h"
#include "domain/records/Operators.h"

#include <QLineEdit>

namespace {

enum { UserName, Password };
constexpr ParamClass T = ParamClass::Text;
constexpr int kPasswordBox = IDC_OPERATOR_PASSWORD;

// Names are matched as the login matches them, so that "alice " and "alice" are one
// account; in an older database that holds both, Modify and Delete act on both.
MaintenanceScreen Screen()
{
    MaintenanceScreen s;
    s.templateId = IDD_OPERATOR_USER;
    s.listId = IDC_OPERATOR_LIST;
    s.listQuery = QStringLiteral("select 用户名 from 操作用户 order by 用户名");
    // No widths: the list keeps the fill's width and is never disabled.
    s.fields = {{MaintenanceField::Edit, IDC_OPERATOR_NAME, 0}, {MaintenanceField::Edit, kPasswordBox, -1}};
    s.checks = {{UserName, QStringLiteral("用户名不能为空！")}};
    const QString table = QStringLiteral("操作用户");
    s.insert = {InsertInto(table), {{UserName, T}, {Password, T}}};
    s.update = {UpdateSet(table, {"密码"}, {"rtrim(用户名)"}), {{Password, T}, {UserName, T}}};
    s.remove = {DeleteFrom(table, {"rtrim(用户名)"}), {{UserName, T}}};
    return s;
}

}  // namespace

COperatorUserDlg::COperatorUserDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(Screen(), connection, parent)
{
}

void COperatorUserDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    // A name of blanks only is then empty; the box keeps what was typed.
    FieldRef(UserName) = TrimCWhiteSpace(Field(UserName));
}

void COperatorUserDlg::OnClickList()
{
    CMaintenanceDlg::OnClickList();
    WipeText(FieldRef(Password));
    CUiHelper::WipeEntry(Control<QLineEdit>(kPasswordBox));
}

void COperatorUserDlg::ClearInput()
{
    // The typed password goes before the other entries are emptied.
    WipeText(FieldRef(Password));
    CUiHelper::WipeEntry(Control<QLineEdit>(kPasswordBox));
    CMaintenanceDlg::ClearInput();
}

QString COperatorUserDlg::CheckInputFor(StatementKind kind)
{
    QString message = CheckInput();
    // Refused before the question; the last operator is counted when the delete runs.
    if (kind == StatementKind::Delete && message.isEmpty() && m_pConnection &&
        TrimCWhiteSpace(m_pConnection->OperatorName()) == Field(UserName))
        message = kDeleteCurrentOperator;
    return message;
}

bool COperatorUserDlg::Run(StatementKind kind)
{
    if (kind != StatementKind::Delete) return CMaintenanceDlg::Run(kind);
    if (!m_pConnection) return false;
    const std::optional<LoadedRow> loaded = ClickedRowAsLoaded();
    const OperatorDeletion deletion = DeleteOperator(*m_pConnection, Field(UserName), loaded ? &*loaded : nullptr);
    if (!deletion.message.isEmpty()) m_ui.ShowWarning(deletion.message);
    return deletion.outcome == OperatorDeletion::Deleted;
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

bool COperatorUserDlg::MayRun(StatementKind kind)
{
    if (kind == StatementKind::Delete) return true;
    // Either refusal leaves the boxes with their text and the list as it is.
    if (kind == StatementKind::Insert) {
        m_strSql = QStringLiteral("select 用户名 from 操作用户 where rtrim(用户名)=?");
        m_recordset.Open(m_strSql, {TextParam(Field(UserName))});
        if (Faulted()) return false;
        if (m_recordset.GetRecordCount() > 0) {
            m_ui.ShowWarning(QStringLiteral("用户名") + Field(UserName) + QStringLiteral("已经存在！"));
            return false;
        }
    }
    if (Field(Password).isEmpty()) {
        m_ui.ShowWarning(QStringLiteral("密码不能为空！"));
        return false;
    }
    if (const QString problem = PasswordProblem(Field(UserName), Field(Password)); !problem.isEmpty()) {
        m_ui.ShowWarning(problem);
        return false;
    }
    return true;
}
