#include "app/ScreenCommands.h"

#include "app/DatabaseCommands.h"
#include "screens/payroll/PayslipDlg.h"
#include "screens/payroll/RuleSetDlg.h"
#include "screens/payroll/SalaryDlg.h"
#include "screens/payroll/PayItemDlgs.h"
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
#include "screens/payroll/PayrollRunDlg.h"
#include "screens/records/ContractDlg.h"
#include "screens/records/PersonDialogs.h"

namespace {

template <class Dialog, class... Args>
void RunModal(Args&&... args)
{
    Dialog dialog(std::forward<Args>(args)...);
    dialog.DoModal();
}

// The query screens export: the office they need starts while the operator picks filters.
template <class Dialog>
void RunQueryScreen(CDbConnection* connection)
{
    if (CWarmOffice* office = CWarmOffice::Current()) office->Start();
    RunModal<Dialog>(connection);
}

int g_screenCommand = 0;

// The screen's command while it is open (F1 opens its section of the guide).
class CScreenInUse {
public:
    explicit CScreenInUse(int command) : m_previous(g_screenCommand) { g_screenCommand = command; }
    ~CScreenInUse() { g_screenCommand = m_previous; }
    CScreenInUse(const CScreenInUse&) = delete;
    CScreenInUse& operator=(const CScreenInUse&) = delete;

private:
    int m_previous;
};

}  // namespace

int CurrentScreenCommand() { return g_screenCommand; }

bool RunScreen(int command, CDbConnection* connection)
{
    const CScreenInUse inUse(command);
    switch (command) {
    case ID_OPERATOR_USER: RunModal<COperatorUserDlg>(connection); return true;
    case ID_EMPLOYEE: RunModal<CEmployeeDlg>(connection); return true;
    case ID_CONTRACT: RunModal<CContractDlg>(connection); return true;
    case ID_REMINDERS: ShowReminders(*connection, nullptr); return true;
    case ID_DEPARTMENT_LIST: RunModal<CLookupDlg>(LookupKind::Department, connection); return true;
    case ID_STATE_LIST: RunModal<CLookupDlg>(LookupKind::State, connection); return true;
    case ID_POST_LIST: RunModal<CLookupDlg>(LookupKind::Post, connection); return true;
    case ID_TRAINING: RunModal<CTrainingDlg>(connection); return true;
    case ID_ATTENDANCE: RunModal<CAttendanceDlg>(connection); return true;
    case ID_SALARY: RunModal<CSalaryDlg>(connection); return true;
    case ID_PAYROLL_RUN: RunModal<CPayrollRunDlg>(connection); return true;
    case ID_RULE_SET: RunModal<CRuleSetDlg>(connection); return true;
    case ID_SPECIAL_DEDUCTION: RunModal<CSpecialDeductionDlg>(connection); return true;
    case ID_CONTRIBUTION_SETTINGS: RunModal<CContributionSettingsDlg>(connection); return true;
    case ID_CONTRIBUTION_BASE: RunModal<CContributionBaseDlg>(connection); return true;
    case ID_PAY_ITEM: RunModal<CPayItemDlg>(connection); return true;
    case ID_PAYSLIP: RunModal<CPayslipDlg>(connection); return true;
    case ID_RESOURCE: RunModal<CResourceDlg>(connection); return true;
    case ID_PARTY_MEMBER: RunModal<CPartyMemberDlg>(connection); return true;
    case ID_LEAVE: RunModal<CLeaveDlg>(connection); return true;
    case ID_UNION: RunModal<CUnionDlg>(connection); return true;
    case ID_IMPORT_EMPLOYEE: RunImportScreen(QStringLiteral("员工"), connection); return true;
    case ID_IMPORT_ATTENDANCE: RunImportScreen(QStringLiteral("考勤"), connection); return true;
    case ID_QUERY_EMPLOYEE: RunQueryScreen<CEmployeeQueryDlg>(connection); return true;
    case ID_QUERY_ATTENDANCE_SALARY: RunQueryScreen<CAttendanceSalaryQueryDlg>(connection); return true;
    case ID_QUERY_UNION: RunQueryScreen<CUnionActivityQueryDlg>(connection); return true;
    case ID_QUERY_OTHER: RunQueryScreen<COtherQueryDlg>(connection); return true;
    case ID_SYS_BACKUP: BackupDatabaseCommand(*connection); return true;
    case ID_SYS_RESTORE: RestoreDatabaseCommand(*connection); return true;
    case ID_SYS_AUDIT_LOG: RunModal<CAuditLogDlg>(connection); return true;  // no export: no office
    case ID_QUERY_STATISTICS: RunModal<CStatisticsDlg>(connection); return true;  // saves its own files: no office
    default: break;
    }
    return false;
}
