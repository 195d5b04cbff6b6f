#include "app/ScreenCommands.h"

#include "app/DatabaseCommands.h"
#include "screens/payroll/PayslipDlg.h"
#include "screens/payroll/RuleSetDlg.h"
#include "screens/payroll/SalaryDlg.h"
#include "screens/payroll/PayItemDlgs.h"
#include "screens/payroll/PayItemGridDlg.h"
#include "screens/payroll/SpecialDeductionDlg.h"
#include "screens/query/AttendanceSalaryQueryDlg.h"
#include "screens/query/AuditLogDlg.h"
#include "screens/query/EmployeeQueryDlg.h"
#include "screens/query/OtherQueryDlg.h"
#include "screens/query/StatisticsDlg.h"
#include "screens/query/UnionActivityQueryDlg.h"
#include "office/WarmOffice.h"
#include "screens/records/AttendanceDlg.h"
#include "screens/records/EmployeeDlg.h"
#include "screens/records/ImportDlg.h"
#include "screens/records/LeaveDlg.h"
#include "screens/records/LookupDlg.h"
#include "screens/records/OperatorUserDlg.h"
#include "screens/records/PartyMemberDlg.h"
#include "screens/records/ResourceDlg.h"
#include "screens/records/TrainingDlg.h"
#include "screens/records/UnionDlg.h"
#include "app/MainMenu.h"
#include "domain/records/Roles.h"
#include "screens/payroll/PayrollRunDlg.h"
#include "screens/records/ContractDlg.h"
#include "screens/records/PersonDialogs.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace {

// The open screen of each command: choosing it again raises it.
std::map<int, QPointer<QWidget>>& OpenScreens()
{
    static std::map<int, QPointer<QWidget>> screens;
    return screens;
}

// Shows the screen as a window of its own beside the others; it is destroyed
// when it closes.
template <class Dialog, class... Args>
void OpenWindow(int command, QWidget* parent, Args&&... args)
{
    auto* dialog = new Dialog(std::forward<Args>(args)...);
    if (parent) {
        // A window of the main window (kept above it), not a child inside it.
        dialog->setParent(parent, dialog->windowFlags());
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    OpenScreens()[command] = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// The query screens export: the office they need starts while the operator picks filters.
template <class Dialog>
void OpenQueryScreen(int command, CDbConnection* connection, QWidget* parent)
{
    if (CWarmOffice* office = CWarmOffice::Current()) office->Start();
    OpenWindow<Dialog>(command, parent, connection);
}

}  // namespace

std::vector<QWidget*> OpenScreenWindows()
{
    std::vector<QWidget*> windows;
    for (auto& [command, screen] : OpenScreens())
        if (screen && screen->isVisible()) windows.push_back(screen);
    return windows;
}

int CurrentScreenCommand()
{
    // The screen whose window is active (F1 opens its section of the guide).
    for (auto& [command, screen] : OpenScreens())
        if (screen && screen->isVisible() && screen->isActiveWindow()) return command;
    return 0;
}

QWidget* OpenScreenOf(int command)
{
    const auto it = OpenScreens().find(command);
    return it != OpenScreens().end() && it->second && it->second->isVisible() ? it->second.data() : nullptr;
}

bool RunScreen(int command, CDbConnection* connection, QWidget* parent)
{
    // The menu is not the only fence: the role is read anew for every command.
    if (connection && RoleGoverns(command) && !CheckCommandAccess(*connection, command)) return true;
    if (QWidget* open = OpenScreenOf(command)) {
        if (open->isMinimized()) open->showNormal();
        open->raise();
        open->activateWindow();
        return true;
    }
    switch (command) {
    case ID_OPERATOR_USER: OpenWindow<COperatorUserDlg>(command, parent, connection); return true;
    case ID_EMPLOYEE: OpenWindow<CEmployeeDlg>(command, parent, connection); return true;
    case ID_CONTRACT: OpenWindow<CContractDlg>(command, parent, connection); return true;
    case ID_REMINDERS: ShowReminders(*connection, parent); return true;
    case ID_DEPARTMENT_LIST: OpenWindow<CLookupDlg>(command, parent, LookupKind::Department, connection); return true;
    case ID_STATE_LIST: OpenWindow<CLookupDlg>(command, parent, LookupKind::State, connection); return true;
    case ID_POST_LIST: OpenWindow<CLookupDlg>(command, parent, LookupKind::Post, connection); return true;
    case ID_TRAINING: OpenWindow<CTrainingDlg>(command, parent, connection); return true;
    case ID_ATTENDANCE: OpenWindow<CAttendanceDlg>(command, parent, connection); return true;
    case ID_SALARY: OpenWindow<CSalaryDlg>(command, parent, connection); return true;
    case ID_PAYROLL_RUN: OpenWindow<CPayrollRunDlg>(command, parent, connection); return true;
    case ID_RULE_SET: OpenWindow<CRuleSetDlg>(command, parent, connection); return true;
    case ID_SPECIAL_DEDUCTION: OpenWindow<CSpecialDeductionDlg>(command, parent, connection); return true;
    case ID_CONTRIBUTION_SETTINGS: OpenWindow<CContributionSettingsDlg>(command, parent, connection); return true;
    case ID_CONTRIBUTION_BASE: OpenWindow<CContributionBaseDlg>(command, parent, connection); return true;
    case ID_BONUS_CHOICE: OpenWindow<CBonusChoiceDlg>(command, parent, connection); return true;
    case ID_PAY_ITEM: OpenWindow<CPayItemDlg>(command, parent, connection); return true;
    case ID_PAY_ITEM_GRID: OpenWindow<CPayItemGridDlg>(command, parent, connection); return true;
    case ID_PAYSLIP: OpenWindow<CPayslipDlg>(command, parent, connection); return true;
    case ID_RESOURCE: OpenWindow<CResourceDlg>(command, parent, connection); return true;
    case ID_PARTY_MEMBER: OpenWindow<CPartyMemberDlg>(command, parent, connection); return true;
    case ID_LEAVE: OpenWindow<CLeaveDlg>(command, parent, connection); return true;
    case ID_UNION: OpenWindow<CUnionDlg>(command, parent, connection); return true;
    case ID_IMPORT_EMPLOYEE: RunImportScreen(QStringLiteral("员工"), connection); return true;
    case ID_IMPORT_ATTENDANCE: RunImportScreen(QStringLiteral("考勤"), connection); return true;
    case ID_QUERY_EMPLOYEE: OpenQueryScreen<CEmployeeQueryDlg>(command, connection, parent); return true;
    case ID_QUERY_ATTENDANCE_SALARY:
        OpenQueryScreen<CAttendanceSalaryQueryDlg>(command, connection, parent);
        return true;
    case ID_QUERY_UNION: OpenQueryScreen<CUnionActivityQueryDlg>(command, connection, parent); return true;
    case ID_QUERY_OTHER: OpenQueryScreen<COtherQueryDlg>(command, connection, parent); return true;
    case ID_SYS_BACKUP: BackupDatabaseCommand(*connection); return true;
    case ID_SYS_RESTORE: RestoreDatabaseCommand(*connection); return true;
    case ID_SYS_AUDIT_LOG: OpenWindow<CAuditLogDlg>(command, parent, connection); return true;  // no export: no office
    case ID_QUERY_STATISTICS:
        OpenWindow<CStatisticsDlg>(command, parent, connection);
        return true;  // saves its own files
    default: break;
    }
    return false;
}
