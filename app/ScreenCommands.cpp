#include "app/ScreenCommands.h"

#include "app/DatabaseCommands.h"
#include "payroll/PayslipDlg.h"
#include "payroll/RuleSetDlg.h"
#include "payroll/SalaryDlg.h"
#include "payroll/SpecialDeductionDlg.h"
#include "query/AttendanceSalaryQueryDlg.h"
#include "query/AuditLogDlg.h"
#include "query/EmployeeQueryDlg.h"
#include "query/OtherQueryDlg.h"
#include "query/StatisticsDlg.h"
#include "query/UnionActivityQueryDlg.h"
#include "query/WarmOffice.h"
#include "records/AttendanceDlg.h"
#include "records/EmployeeDlg.h"
#include "records/ImportDlg.h"
#include "records/LeaveDlg.h"
#include "records/LookupDlg.h"
#include "records/OperatorUserDlg.h"
#include "records/PartyMemberDlg.h"
#include "records/ResourceDlg.h"
#include "records/TrainingDlg.h"
#include "records/UnionDlg.h"
#include "res/MainMenu.h"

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

QWidget* OpenScreenOf(int command)
{
    const auto it = OpenScreens().find(command);
    return it != OpenScreens().end() && it->second && it->second->isVisible() ? it->second.data() : nullptr;
}

bool RunScreen(int command, CDbConnection* connection, QWidget* parent)
{
    if (QWidget* open = OpenScreenOf(command)) {
        if (open->isMinimized()) open->showNormal();
        open->raise();
        open->activateWindow();
        return true;
    }
    switch (command) {
    case ID_OPERATOR_USER: OpenWindow<COperatorUserDlg>(command, parent, connection); return true;
    case ID_EMPLOYEE: OpenWindow<CEmployeeDlg>(command, parent, connection); return true;
    case ID_DEPARTMENT_LIST: OpenWindow<CLookupDlg>(command, parent, LookupKind::Department, connection); return true;
    case ID_STATE_LIST: OpenWindow<CLookupDlg>(command, parent, LookupKind::State, connection); return true;
    case ID_POST_LIST: OpenWindow<CLookupDlg>(command, parent, LookupKind::Post, connection); return true;
    case ID_TRAINING: OpenWindow<CTrainingDlg>(command, parent, connection); return true;
    case ID_ATTENDANCE: OpenWindow<CAttendanceDlg>(command, parent, connection); return true;
    case ID_SALARY: OpenWindow<CSalaryDlg>(command, parent, connection); return true;
    case ID_RULE_SET: OpenWindow<CRuleSetDlg>(command, parent, connection); return true;
    case ID_SPECIAL_DEDUCTION: OpenWindow<CSpecialDeductionDlg>(command, parent, connection); return true;
    case ID_PAYSLIP: OpenWindow<CPayslipDlg>(command, parent, connection); return true;
    case ID_RESOURCE: OpenWindow<CResourceDlg>(command, parent, connection); return true;
    case ID_PARTY_MEMBER: OpenWindow<CPartyMemberDlg>(command, parent, connection); return true;
    case ID_LEAVE: OpenWindow<CLeaveDlg>(command, parent, connection); return true;
    case ID_UNION: OpenWindow<CUnionDlg>(command, parent, connection); return true;
    case ID_IMPORT_EMPLOYEE: RunImportScreen(QStringLiteral("员工"), connection); return true;
    case ID_IMPORT_ATTENDANCE: RunImportScreen(QStringLiteral("考勤"), connection); return true;
    case ID_QUERY_EMPLOYEE: OpenQueryScreen<CEmployeeQueryDlg>(command, connection, parent); return true;
    case ID_QUERY_ATTENDANCE_SALARY: OpenQueryScreen<CAttendanceSalaryQueryDlg>(command, connection, parent); return true;
    case ID_QUERY_UNION: OpenQueryScreen<CUnionActivityQueryDlg>(command, connection, parent); return true;
    case ID_QUERY_OTHER: OpenQueryScreen<COtherQueryDlg>(command, connection, parent); return true;
    case ID_SYS_BACKUP: BackupDatabaseCommand(*connection); return true;
    case ID_SYS_RESTORE: RestoreDatabaseCommand(*connection); return true;
    case ID_SYS_AUDIT_LOG: OpenWindow<CAuditLogDlg>(command, parent, connection); return true;  // no export: no office
    case ID_QUERY_STATISTICS: OpenWindow<CStatisticsDlg>(command, parent, connection); return true;  // saves its own files
    default: break;
    }
    return false;
}
