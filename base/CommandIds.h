#pragma once
// The command ids of the main menu, below the layers that decide who may run them.

// Commands of the menu.
inline constexpr int ID_SYS_EXIT = 32771;
inline constexpr int ID_OPERATOR_USER = 32772;
inline constexpr int ID_EMPLOYEE = 32810;
inline constexpr int ID_TRAINING = 32811;
inline constexpr int ID_ATTENDANCE = 32812;
inline constexpr int ID_RESOURCE = 32813;
inline constexpr int ID_PARTY_MEMBER = 32814;
inline constexpr int ID_LEAVE = 32815;
inline constexpr int ID_UNION = 32816;
inline constexpr int ID_SALARY = 32817;
inline constexpr int ID_QUERY_EMPLOYEE = 32818;
inline constexpr int ID_QUERY_ATTENDANCE_SALARY = 32819;
inline constexpr int ID_QUERY_UNION = 32820;
inline constexpr int ID_QUERY_OTHER = 32821;
inline constexpr int ID_QUERY_STATISTICS = 32822;
inline constexpr int ID_DEPARTMENT_LIST = 32840;
inline constexpr int ID_STATE_LIST = 32841;
inline constexpr int ID_POST_LIST = 32842;
inline constexpr int ID_SYS_BACKUP = 32830;
inline constexpr int ID_SYS_RESTORE = 32831;
inline constexpr int ID_SYS_AUDIT_LOG = 32832;
inline constexpr int ID_IMPORT_EMPLOYEE = 32846;
inline constexpr int ID_IMPORT_ATTENDANCE = 32847;
inline constexpr int ID_RULE_SET = 32850;
inline constexpr int ID_SPECIAL_DEDUCTION = 32851;
inline constexpr int ID_CONTRACT = 32860;
inline constexpr int ID_REMINDERS = 32861;
inline constexpr int ID_APP_ABOUT = 57664;
// 帮助 → 使用说明 (F1): the user guide.
inline constexpr int ID_HELP = 57670;
// 工资管理 → 工资条.
inline constexpr int ID_PAYSLIP = 32845;
// 工资管理 → 月度工资.
inline constexpr int ID_PAYROLL_RUN = 32852;
// 工资管理 → 社保公积金参数, 缴费基数, 工资项目.
inline constexpr int ID_CONTRIBUTION_SETTINGS = 32870;
inline constexpr int ID_CONTRIBUTION_BASE = 32871;
inline constexpr int ID_PAY_ITEM = 32872;
// 工资管理 → 年终奖计税.
inline constexpr int ID_BONUS_CHOICE = 32874;
// 工资管理 → 工资加减项: a month's amounts of every employee and item.
inline constexpr int ID_PAY_ITEM_GRID = 32873;
// 用户管理 → 注销: back to the login.
inline constexpr int ID_SYS_LOGOUT = 32773;
