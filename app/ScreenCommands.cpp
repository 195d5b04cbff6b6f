#include "app/ScreenCommands.h"

#include "controls/TemplateDialog.h"
#include "res/DialogTemplates.h"
#include "res/MainMenu.h"

namespace {

struct ScreenEntry {
    int command;
    int templateId;
};

constexpr ScreenEntry kScreens[] = {
    {ID_OPERATOR_USER, IDD_OPERATOR_USER},
    {ID_EMPLOYEE, IDD_EMPLOYEE},
    {ID_TRAINING, IDD_TRAINING},
    {ID_ATTENDANCE, IDD_ATTENDANCE},
    {ID_SALARY, IDD_SALARY},
    {ID_RESOURCE, IDD_RESOURCE},
    {ID_PARTY_MEMBER, IDD_PARTY_MEMBER},
    {ID_LEAVE, IDD_LEAVE},
    {ID_UNION, IDD_UNION},
    {ID_QUERY_EMPLOYEE, IDD_EMPLOYEE_QUERY},
    {ID_QUERY_ATTENDANCE_SALARY, IDD_ATTENDANCE_SALARY_QUERY},
    {ID_QUERY_UNION, IDD_UNION_QUERY},
    {ID_QUERY_OTHER, IDD_OTHER_QUERY},
};

template <class Dialog, class... Args>
void RunModal(Args&&... args)
{
    Dialog dialog(std::forward<Args>(args)...);
    dialog.DoModal();
}

}  // namespace

int ScreenTemplate(int command)
{
    for (const ScreenEntry& e : kScreens) {
        if (e.command == command) return e.templateId;
    }
    return 0;
}

bool RunScreen(int command, CDbConnection* connection)
{
    (void)connection;  // taken by the screens as they replace the plain templates below
    switch (command) {
    // One case per finished screen, e.g.
    //   case ID_OPERATOR_USER: RunModal<COperatorUserDlg>(connection); return true;
    default: break;
    }
    const int templateId = ScreenTemplate(command);
    if (templateId == 0) return false;
    RunModal<CTemplateDialog>(templateId);
    return true;
}
