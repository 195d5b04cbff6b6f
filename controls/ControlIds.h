#pragma once
// The control ids of the dialog templates, by name. Several names share a number
// where different dialogs give it different meanings; within one dialog every id
// is unique. IDOK (1) and IDCANCEL (2) are the button ids the message boxes share.

#include "base/MessagePresenter.h"  // IDOK, IDCANCEL

// Static texts that no code reads.
inline constexpr int IDC_STATIC = -1;

// The login.
inline constexpr int IDC_LOGIN_NAME = 1000;
inline constexpr int IDC_LOGIN_PASSWORD = 1001;

// The locked desk: the operator's name, the password, 注销.
inline constexpr int IDC_LOCK_OPERATOR = 1000;
inline constexpr int IDC_LOCK_PASSWORD = 1001;
inline constexpr int IDC_LOCK_LOGOUT = 1002;

// The About box.
inline constexpr int IDC_ABOUT_TEXT = 1002;

// The buttons and the list of the record and query screens.
inline constexpr int IDC_ADD = 1003;
inline constexpr int IDC_MODIFY = 1004;
inline constexpr int IDC_DELETE = 1005;
inline constexpr int IDC_LIST = 1013;
inline constexpr int IDC_QUERY = 1064;
inline constexpr int IDC_PRINT = 1008;

// Entries and pickers that several screens share.
inline constexpr int IDC_EMPLOYEE = 1071;         // the employee picker
inline constexpr int IDC_EMPLOYEE_NUMBER = 1006;  // the typed employee number
inline constexpr int IDC_EMPLOYEE_NAME = 1007;    // the typed employee name
inline constexpr int IDC_DEPARTMENT = 1012;       // the department picker
inline constexpr int IDC_STATE = 1015;            // the personnel-state picker
inline constexpr int IDC_YEAR = 1086;
inline constexpr int IDC_MONTH = 1058;
inline constexpr int IDC_TIME = 1057;         // union activity time, party joining date
inline constexpr int IDC_DESCRIPTION = 1073;  // 简介
inline constexpr int IDC_CONTENT = 1083;      // union activity content
inline constexpr int IDC_MINUTES = 1082;      // union activity minutes

// Operator users.
inline constexpr int IDC_OPERATOR_PASSWORD = 1007;
inline constexpr int IDC_OPERATOR_LIST = 1008;
inline constexpr int IDC_OPERATOR_NAME = 1009;
inline constexpr int IDC_OPERATOR_ROLE = 1010;
inline constexpr int IDC_OPERATOR_CONFIRM = 1011;

// Employees.
inline constexpr int IDC_EDUCATION = 1009;
inline constexpr int IDC_SCHOOL = 1012;
inline constexpr int IDC_SEX = 1014;
inline constexpr int IDC_FORMER_DEPARTMENT = 1016;
inline constexpr int IDC_FORMER_POST = 1017;
inline constexpr int IDC_CURRENT_DEPARTMENT = 1018;
inline constexpr int IDC_CURRENT_POST = 1019;
inline constexpr int IDC_AGE = 1037;

// The lookup lists (departments, personnel states, posts).
inline constexpr int IDC_LOOKUP_NUMBER = 1006;
inline constexpr int IDC_LOOKUP_NAME = 1007;

// Attendance.
inline constexpr int IDC_LATE_HOURS = 1075;
inline constexpr int IDC_OVERTIME_HOURS = 1007;
inline constexpr int IDC_TRAVEL_DAYS = 1008;

// Leave.
inline constexpr int IDC_LEAVE_DAYS = 1081;

// Training.
inline constexpr int IDC_COURSE_NAME = 1008;
inline constexpr int IDC_TRAINING_DATE = 1072;

// Resources.
inline constexpr int IDC_MEDICAL_AMOUNT = 1008;
inline constexpr int IDC_HOUSING = 1072;  // the housing picker
inline constexpr int IDC_HOUSING_SINCE = 1076;
inline constexpr int IDC_MEDICAL_NAME = 1077;
inline constexpr int IDC_INSURANCE_NAME = 1078;
inline constexpr int IDC_INSURANCE_AMOUNT = 1079;
inline constexpr int IDC_RESOURCE_TOTAL = 1080;

// Salaries.
inline constexpr int IDC_SALARY_SUMMARY = 1002;
inline constexpr int IDC_BASIC_PAY = 1085;

// The payroll's rule sets (with IDC_LIST, IDC_ADD, IDC_DELETE and IDOK).
inline constexpr int IDC_RULE_START_YEAR = 1131;
inline constexpr int IDC_RULE_START_MONTH = 1132;

// Special additional deductions (with IDC_EMPLOYEE, IDC_YEAR, IDC_MONTH and the buttons).
inline constexpr int IDC_DEDUCTION_TO_MONTH = 1133;
inline constexpr int IDC_CHILD_EDUCATION = 1134;
inline constexpr int IDC_INFANT_CARE = 1135;
inline constexpr int IDC_CONTINUING_EDUCATION = 1136;
inline constexpr int IDC_MORTGAGE_INTEREST = 1137;
inline constexpr int IDC_HOUSING_RENT = 1138;
inline constexpr int IDC_ELDERLY_SUPPORT = 1139;
inline constexpr int IDC_CHILDREN = 1140;
inline constexpr int IDC_INFANTS = 1141;

// The query screens' date filter: 培训日期 on the employee query, 使用时间 or
// 入党时间 on the other query.
inline constexpr int IDC_QUERY_DATE = 1058;

// The month's payroll (with IDC_YEAR, IDC_MONTH, IDC_DEPARTMENT, IDC_STATE,
// IDC_QUERY to compute, IDC_PRINT and IDOK).
inline constexpr int IDC_PAYROLL_RECOMPUTE = 1150;
inline constexpr int IDC_PAYROLL_GRID = 1151;
inline constexpr int IDC_PAYROLL_SAVE = 1152;
inline constexpr int IDC_PAYROLL_PROGRESS = 1153;
inline constexpr int IDC_PAYROLL_SUMMARY = 1154;
// 缴费参数: 费率, 下限, 上限 of the six contributions, then 工会费's rate.
inline constexpr int IDC_CONTRIBUTION_FIRST = 1270;  // to 1288
inline constexpr int IDC_SOCIAL_BASE = 1261;
inline constexpr int IDC_HOUSING_BASE = 1262;
inline constexpr int IDC_PAY_ITEM_NAME = 1263;
inline constexpr int IDC_PAY_ITEM_TYPE = 1264;
inline constexpr int IDC_PAY_ITEM_TAXED = 1265;
inline constexpr int IDC_PAY_ITEM_ORDER = 1266;
inline constexpr int IDC_PAY_ITEM_KIND = 1267;
// 缴费基数's "按上年平均工资生成", its proposals (with IDC_YEAR, IDC_QUERY to propose,
// IDC_LIST), and 年终奖计税's 计税方式.
inline constexpr int IDC_BASE_PROPOSE = 1295;
inline constexpr int IDC_BASE_PROPOSAL_SUMMARY = 1296;
inline constexpr int IDC_BASE_PROPOSAL_SAVE = 1297;
inline constexpr int IDC_BONUS_TAXATION = 1298;
inline constexpr int IDC_BONUS_DEFAULT = 1299;
// The month's 工资加减项 (with IDC_YEAR, IDC_MONTH, IDC_QUERY to read the month and IDOK).
inline constexpr int IDC_PAY_GRID = 1290;
inline constexpr int IDC_PAY_GRID_SAVE = 1291;
inline constexpr int IDC_PAY_GRID_SUMMARY = 1292;
inline constexpr int IDC_PAY_GRID_HINT = 1293;

// The 操作日志 screen (with IDC_LIST, IDC_QUERY and IDOK of the query screens).
inline constexpr int IDC_AUDIT_FROM = 1101;
inline constexpr int IDC_AUDIT_TO = 1102;
inline constexpr int IDC_AUDIT_OPERATOR = 1103;
inline constexpr int IDC_AUDIT_TABLE = 1104;
inline constexpr int IDC_AUDIT_COUNT = 1105;

// Payslips: year IDC_YEAR, month IDC_MONTH, department IDC_DEPARTMENT, print IDC_PRINT.
inline constexpr int IDC_PAYSLIP_PREVIEW = 1090;
inline constexpr int IDC_PAYSLIP_SAVE_PDF = 1091;

// The import preview.
inline constexpr int IDC_IMPORT_SUMMARY = 1110;
inline constexpr int IDC_IMPORT_GOOD = 1111;  // 仅导入正确行; 导入 is IDOK

// The query screens' 模糊查询: text filters match what contains them.
inline constexpr int IDC_PARTIAL_MATCH = 1160;

// The 统计分析 screen (with IDC_LIST, the table of figures, and IDOK).
inline constexpr int IDC_STATISTICS_ENTRY = 1121;
inline constexpr int IDC_SAVE_PNG = 1122;
inline constexpr int IDC_SAVE_PDF = 1123;
inline constexpr int IDC_SAVE_CSV = 1124;
inline constexpr int IDC_STATISTICS_CHART = 1125;

// The person records: the employee screen's buttons for them, the labour
// contract screen (with IDC_EMPLOYEE, IDC_LIST and the buttons) and the leave
// screen's line of annual leave.
inline constexpr int IDC_PROFILE = 1150;
inline constexpr int IDC_LEAVE_COMPANY = 1151;
inline constexpr int IDC_TRANSFERS = 1152;
inline constexpr int IDC_PROFILE_CARD = 1153;
inline constexpr int IDC_CONTRACT_NUMBER = 1154;
inline constexpr int IDC_CONTRACT_TYPE = 1155;
inline constexpr int IDC_CONTRACT_START = 1156;
inline constexpr int IDC_CONTRACT_END = 1157;
inline constexpr int IDC_PROBATION_END = 1158;
inline constexpr int IDC_CONTRACT_NOTE = 1159;
inline constexpr int IDC_ANNUAL_LEAVE = 1160;
