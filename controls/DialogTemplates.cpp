#include "controls/DialogTemplates.h"

#include "controls/ControlIds.h"

namespace {

constexpr const char* kSongTi = "宋体";
constexpr int kPointSize = 9;

constexpr unsigned kModalDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;  // 0x80c800c0
constexpr unsigned kModalNoSysMenu = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
constexpr unsigned kSplash = WS_POPUP | DS_SETFONT;

constexpr unsigned kStatic = SS_LEFT;
constexpr unsigned kIcon = SS_ICON;
constexpr unsigned kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr unsigned kPassword = kEdit | ES_PASSWORD;
constexpr unsigned kPushButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr unsigned kDefPushButton = BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr unsigned kReportList = LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
constexpr unsigned kDropDownList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr unsigned kCheckBox = WS_TABSTOP;

// The templates are laid out as a table, one block each.
// clang-format off
std::vector<DialogTemplate> MakeTemplates()
{
    // In id order.
    std::vector<DialogTemplate> t;

    // The caption is set when the box opens.
    t.push_back({IDD_ABOUTBOX, "关于 Quorvan", 181, 125, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::Icon, "128", 11, 17, 20, 20, kIcon},
            {IDC_STATIC, ControlKind::StaticText, "Quorvan 1.0 版", 40, 10, 67, 8, kStatic},
            {IDOK, ControlKind::DefPushButton, "确定", 119, 5, 58, 18, kDefPushButton},
            {IDC_ABOUT_TEXT, ControlKind::StaticText, "", 7, 69, 168, 51, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "人事管理系统", 7, 50, 168, 8, kStatic},
        }});

    t.push_back({IDD_LOGIN, "登录", 226, 99, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "用户名(&N)：", 19, 17, 45, 8, kStatic},
            {IDC_LOGIN_NAME, ControlKind::Edit, "", 74, 15, 145, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "密码(&P)：", 19, 49, 37, 8, kStatic},
            {IDC_LOGIN_PASSWORD, ControlKind::Edit, "", 75, 45, 144, 14, kPassword},
            {IDOK, ControlKind::DefPushButton, "确定(&O)", 7, 74, 58, 18, kDefPushButton},
            {IDCANCEL, ControlKind::PushButton, "取消(&C)", 161, 74, 58, 18, kPushButton},
        }});

    // The splash window: no caption, no border, no controls.
    t.push_back({IDD_SPLASH, "", 422, 292, kSongTi, kPointSize, kSplash, {}});

    // No system menu, so no close box.
    // A second row under the name and the password: the role, and the password again.
    t.push_back({IDD_OPERATOR_USER, "操作用户维护", 260, 205, kSongTi, kPointSize, kModalNoSysMenu,
        {
            {IDC_STATIC, ControlKind::StaticText, "用户名：", 7, 143, 33, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "密码：", 109, 143, 33, 8, kStatic},
            {IDC_OPERATOR_PASSWORD, ControlKind::Edit, "", 155, 140, 97, 14, kPassword},
            {IDC_STATIC, ControlKind::StaticText, "角色：", 7, 163, 33, 8, kStatic},
            {IDC_OPERATOR_ROLE, ControlKind::DropDownList, "", 44, 160, 58, 80, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "确认密码：", 109, 163, 45, 8, kStatic},
            {IDC_OPERATOR_CONFIRM, ControlKind::Edit, "", 155, 160, 97, 14, kPassword},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 7, 186, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 70, 186, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 133, 186, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 196, 186, 58, 18, kDefPushButton},
            {IDC_OPERATOR_LIST, ControlKind::ListView, "", 7, 7, 248, 121, kReportList},
            {IDC_OPERATOR_NAME, ControlKind::Edit, "", 44, 141, 58, 14, kEdit},
        }});

    // The locked desk: no close box, as only the password or 注销 ends it.
    t.push_back({IDD_LOCK, "已锁定", 226, 99, kSongTi, kPointSize, kModalNoSysMenu,
        {
            {IDC_STATIC, ControlKind::StaticText, "操作员：", 19, 17, 45, 8, kStatic},
            {IDC_LOCK_OPERATOR, ControlKind::StaticText, "", 74, 17, 145, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "密码(&P)：", 19, 49, 37, 8, kStatic},
            {IDC_LOCK_PASSWORD, ControlKind::Edit, "", 75, 45, 144, 14, kPassword},
            {IDOK, ControlKind::DefPushButton, "解锁(&U)", 7, 74, 58, 18, kDefPushButton},
            {IDC_LOCK_LOGOUT, ControlKind::PushButton, "注销(&L)", 161, 74, 58, 18, kPushButton},
        }});

    t.push_back({IDD_ATTENDANCE, "考勤", 333, 210, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "迟到时间(小时)：", 5, 160, 70, 8, kStatic},
            {IDC_LATE_HOURS, ControlKind::Edit, "", 80, 155, 35, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 10, 185, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 95, 185, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 180, 185, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 265, 185, 58, 18, kDefPushButton},
            {IDC_LIST, ControlKind::ListView, "", 5, 7, 325, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 10, 141, 25, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 40, 135, 101, 146, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "年：", 157, 140, 17, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 181, 135, 36, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "加班时间(小时)：", 125, 160, 70, 8, kStatic},
            {IDC_OVERTIME_HOURS, ControlKind::Edit, "", 205, 155, 35, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "出差天数：", 245, 160, 40, 8, kStatic},
            {IDC_TRAVEL_DAYS, ControlKind::Edit, "", 295, 155, 35, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "月：", 272, 139, 17, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 290, 134, 36, 14, kEdit},
        }});

    t.push_back({IDD_RESOURCE, "资源管理", 362, 240, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 35, 215, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 97, 215, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 159, 215, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 221, 215, 58, 18, kDefPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 348, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "保险名称：", 5, 160, 40, 8, kStatic},
            {IDC_INSURANCE_NAME, ControlKind::Edit, "", 50, 155, 225, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 10, 141, 25, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 40, 135, 101, 146, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "使用公司住房：", 150, 140, 57, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "金额：", 285, 160, 25, 8, kStatic},
            {IDC_INSURANCE_AMOUNT, ControlKind::Edit, "", 315, 155, 35, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "使用时间：", 255, 140, 40, 8, kStatic},
            {IDC_HOUSING_SINCE, ControlKind::Edit, "", 305, 135, 35, 14, kEdit},
            {IDC_HOUSING, ControlKind::DropDownList, "", 215, 135, 35, 146, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "医疗名称：", 5, 180, 40, 8, kStatic},
            {IDC_MEDICAL_NAME, ControlKind::Edit, "", 50, 175, 225, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "金额：", 285, 180, 25, 8, kStatic},
            {IDC_MEDICAL_AMOUNT, ControlKind::Edit, "", 315, 175, 35, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "总金额：", 5, 200, 40, 8, kStatic},
            {IDC_RESOURCE_TOTAL, ControlKind::StaticText, "", 55, 200, 70, 8, kStatic},
        }});

    t.push_back({IDD_TRAINING, "培训管理", 316, 231, kSongTi, kPointSize, kModalDialog,
        {
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 247, 207, 58, 18, kDefPushButton},
            {IDC_STATIC, ControlKind::StaticText, "简介：", 10, 190, 25, 8, kStatic},
            {IDC_DESCRIPTION, ControlKind::Edit, "", 50, 185, 260, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 7, 207, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 87, 207, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 167, 207, 58, 18, kPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 300, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "部门：", 11, 143, 25, 8, kStatic},
            {IDC_DEPARTMENT, ControlKind::DropDownList, "", 51, 141, 109, 75, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 175, 145, 25, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 205, 140, 101, 44, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "培训日期：", 170, 165, 41, 8, kStatic},
            {IDC_TRAINING_DATE, ControlKind::Edit, "", 215, 160, 95, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "培训名称：", 5, 169, 41, 8, kStatic},
            {IDC_COURSE_NAME, ControlKind::Edit, "", 51, 165, 109, 14, kEdit},
        }});

    t.push_back({IDD_SALARY, "工资管理", 412, 255, kSongTi, kPointSize, kModalDialog,
        {
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 290, 230, 58, 18, kDefPushButton},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 50, 230, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 130, 230, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 210, 230, 58, 18, kPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 398, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "基本工资：", 285, 140, 41, 8, kStatic},
            {IDC_BASIC_PAY, ControlKind::Edit, "", 335, 140, 70, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "年：", 11, 143, 17, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 160, 145, 25, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 190, 140, 85, 44, kDropDownList},
            {IDC_SALARY_SUMMARY, ControlKind::StaticText, "", 5, 165, 400, 55, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 30, 140, 30, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "月：", 85, 143, 17, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 104, 140, 30, 14, kEdit},
        }});

    t.push_back({IDD_UNION, "工会管理", 332, 220, kSongTi, kPointSize, kModalDialog,
        {
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 245, 195, 58, 18, kDefPushButton},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 5, 195, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 85, 195, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 165, 195, 58, 18, kPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 319, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "内容：", 10, 160, 25, 8, kStatic},
            {IDC_CONTENT, ControlKind::Edit, "", 40, 155, 285, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "发布人：", 10, 141, 33, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 46, 135, 99, 146, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "时间：", 155, 140, 25, 8, kStatic},
            {IDC_TIME, ControlKind::Edit, "", 185, 135, 140, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "记录：", 10, 180, 25, 8, kStatic},
            {IDC_MINUTES, ControlKind::Edit, "", 40, 175, 285, 14, kEdit},
        }});

    t.push_back({IDD_PARTY_MEMBER, "党员管理", 335, 205, kSongTi, kPointSize, kModalDialog,
        {
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 268, 181, 58, 18, kDefPushButton},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 7, 181, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 94, 181, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 181, 181, 58, 18, kPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 319, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "简介：", 5, 160, 25, 8, kStatic},
            {IDC_DESCRIPTION, ControlKind::Edit, "", 35, 155, 290, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 5, 141, 25, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 35, 135, 101, 146, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "时间：", 150, 140, 40, 8, kStatic},
            {IDC_TIME, ControlKind::Edit, "", 200, 135, 126, 14, kEdit},
        }});

    // Below the Part's controls, the line of the picked employee's annual leave.
    t.push_back({IDD_LEAVE, "休假管理", 335, 198, kSongTi, kPointSize, kModalDialog,
        {
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 266, 160, 58, 18, kDefPushButton},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 5, 160, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 92, 160, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 179, 160, 58, 18, kPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 319, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "天数：", 270, 140, 25, 8, kStatic},
            {IDC_LEAVE_DAYS, ControlKind::Edit, "", 300, 135, 25, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 5, 141, 25, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 35, 135, 100, 146, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "年：", 143, 138, 17, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 163, 135, 43, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "月：", 214, 139, 17, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 234, 136, 30, 14, kEdit},
            {IDC_ANNUAL_LEAVE, ControlKind::StaticText, "", 5, 184, 320, 10, kStatic},
        }});

    t.push_back({IDD_EMPLOYEE_QUERY, "员工信息查询", 433, 190, kSongTi, kPointSize, kModalDialog,
        {
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 365, 5, 58, 18, kDefPushButton},
            {IDC_QUERY, ControlKind::PushButton, "查询(&A)", 300, 5, 58, 18, kPushButton},
            {IDC_LIST, ControlKind::ListView, "", 0, 60, 430, 125, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "部门：", 5, 31, 28, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "人员状态：", 195, 5, 40, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "员工号：", 5, 11, 40, 8, kStatic},
            {IDC_EMPLOYEE_NUMBER, ControlKind::Edit, "", 50, 5, 55, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "名字：", 115, 11, 25, 8, kStatic},
            {IDC_EMPLOYEE_NAME, ControlKind::Edit, "", 145, 5, 40, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "培训日期：", 115, 32, 41, 8, kStatic},
            {IDC_QUERY_DATE, ControlKind::Edit, "", 164, 31, 83, 14, kEdit},
            {IDC_PRINT, ControlKind::PushButton, "打印(&P)", 300, 30, 58, 18, kPushButton},
            {IDC_STATE, ControlKind::DropDownList, "", 237, 5, 50, 71, kDropDownList},
            {IDC_DEPARTMENT, ControlKind::DropDownList, "", 40, 29, 66, 79, kDropDownList},
            {IDC_PARTIAL_MATCH, ControlKind::CheckBox, "模糊查询(&L)", 365, 33, 58, 10, kCheckBox},
        }});

    t.push_back({IDD_OTHER_QUERY, "其它查询", 427, 180, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 5, 56, 415, 119, kReportList},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 365, 5, 58, 18, kDefPushButton},
            {IDC_QUERY, ControlKind::PushButton, "查询(&A)", 300, 5, 58, 18, kPushButton},
            {IDC_STATIC, ControlKind::StaticText, "部门：", 5, 31, 28, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "人员状态：", 195, 5, 40, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "员工号：", 5, 11, 40, 8, kStatic},
            {IDC_EMPLOYEE_NUMBER, ControlKind::Edit, "", 50, 5, 55, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "名字：", 115, 11, 25, 8, kStatic},
            {IDC_EMPLOYEE_NAME, ControlKind::Edit, "", 145, 5, 40, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "使用时间：", 115, 32, 41, 8, kStatic},
            {IDC_QUERY_DATE, ControlKind::Edit, "", 164, 31, 83, 14, kEdit},
            {IDC_PRINT, ControlKind::PushButton, "打印(&P)", 300, 30, 58, 18, kPushButton},
            {IDC_STATE, ControlKind::DropDownList, "", 238, 5, 51, 71, kDropDownList},
            {IDC_DEPARTMENT, ControlKind::DropDownList, "", 40, 29, 66, 79, kDropDownList},
            {IDC_PARTIAL_MATCH, ControlKind::CheckBox, "模糊查询(&L)", 365, 33, 58, 10, kCheckBox},
        }});

    t.push_back({IDD_ATTENDANCE_SALARY_QUERY, "考勤工资查询", 417, 215, kSongTi, kPointSize, kModalDialog,
        {
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 355, 5, 58, 18, kDefPushButton},
            {IDC_LIST, ControlKind::ListView, "", 5, 55, 405, 155, kReportList},
            {IDC_QUERY, ControlKind::PushButton, "查询(&A)", 290, 5, 58, 18, kPushButton},
            {IDC_STATIC, ControlKind::StaticText, "部门：", 5, 31, 28, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "人员状态：", 195, 5, 40, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "员工号：", 5, 11, 40, 8, kStatic},
            {IDC_EMPLOYEE_NUMBER, ControlKind::Edit, "", 50, 5, 55, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "名字：", 115, 11, 25, 8, kStatic},
            {IDC_EMPLOYEE_NAME, ControlKind::Edit, "", 145, 5, 40, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "年：", 115, 32, 17, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 135, 30, 26, 14, kEdit},
            {IDC_PRINT, ControlKind::PushButton, "打印(&P)", 290, 30, 58, 18, kPushButton},
            {IDC_STATIC, ControlKind::StaticText, "月：", 190, 32, 17, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 215, 30, 26, 14, kEdit},
            {IDC_STATE, ControlKind::DropDownList, "", 237, 5, 43, 71, kDropDownList},
            {IDC_DEPARTMENT, ControlKind::DropDownList, "", 40, 29, 66, 79, kDropDownList},
            {IDC_PARTIAL_MATCH, ControlKind::CheckBox, "模糊查询(&L)", 355, 33, 58, 10, kCheckBox},
        }});

    t.push_back({IDD_UNION_QUERY, "工会活动查询", 378, 180, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 5, 55, 365, 120, kReportList},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 310, 5, 58, 18, kDefPushButton},
            {IDC_QUERY, ControlKind::PushButton, "查询(&A)", 235, 5, 58, 18, kPushButton},
            {IDC_STATIC, ControlKind::StaticText, "内容：", 5, 30, 25, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "活动时间：", 105, 10, 40, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "发布人：", 5, 11, 33, 8, kStatic},
            {IDC_EMPLOYEE_NAME, ControlKind::Edit, "", 45, 5, 55, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "记录：", 100, 28, 25, 8, kStatic},
            {IDC_MINUTES, ControlKind::Edit, "", 145, 28, 83, 14, kEdit},
            {IDC_CONTENT, ControlKind::Edit, "", 35, 28, 55, 14, kEdit},
            {IDC_TIME, ControlKind::Edit, "", 155, 5, 75, 14, kEdit},
            {IDC_PRINT, ControlKind::PushButton, "打印(&P)", 235, 30, 58, 18, kPushButton},
            {IDC_PARTIAL_MATCH, ControlKind::CheckBox, "模糊查询(&L)", 310, 33, 58, 10, kCheckBox},
        }});

    // A row of buttons below the register's own for the records kept on each person.
    t.push_back({IDD_EMPLOYEE, "员工管理", 368, 278, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "员工号：", 7, 143, 33, 8, kStatic},
            {IDC_EMPLOYEE_NUMBER, ControlKind::Edit, "", 52, 140, 40, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 101, 143, 25, 8, kStatic},
            {IDC_EMPLOYEE_NAME, ControlKind::Edit, "", 137, 139, 81, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 25, 231, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 116, 231, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 207, 231, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 298, 231, 58, 18, kDefPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 354, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "毕业院校：", 162, 163, 41, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "文化程度：", 7, 163, 41, 8, kStatic},
            {IDC_EDUCATION, ControlKind::Edit, "", 52, 159, 97, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "性别：", 225, 142, 25, 8, kStatic},
            {IDC_SEX, ControlKind::DropDownList, "", 259, 140, 36, 44, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "年龄：", 300, 139, 25, 8, kStatic},
            {IDC_AGE, ControlKind::Edit, "", 331, 135, 28, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "人员状态：", 10, 187, 41, 8, kStatic},
            {IDC_STATE, ControlKind::DropDownList, "", 55, 185, 70, 71, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "原部门：", 135, 187, 33, 8, kStatic},
            {IDC_FORMER_DEPARTMENT, ControlKind::DropDownList, "", 181, 185, 49, 79, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "原职务：", 245, 187, 33, 8, kStatic},
            {IDC_FORMER_POST, ControlKind::DropDownList, "", 291, 185, 70, 89, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "现部门：", 10, 207, 33, 8, kStatic},
            {IDC_CURRENT_DEPARTMENT, ControlKind::DropDownList, "", 56, 205, 49, 79, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "现职务：", 120, 207, 33, 8, kStatic},
            {IDC_CURRENT_POST, ControlKind::DropDownList, "", 166, 205, 70, 78, kDropDownList},
            {IDC_SCHOOL, ControlKind::Edit, "", 215, 160, 145, 14, kEdit},
            {IDC_PROFILE, ControlKind::PushButton, "档案(&R)...", 25, 253, 58, 18, kPushButton},
            {IDC_LEAVE_COMPANY, ControlKind::PushButton, "离职(&L)...", 116, 253, 58, 18, kPushButton},
            {IDC_TRANSFERS, ControlKind::PushButton, "调动记录(&T)", 207, 253, 58, 18, kPushButton},
            {IDC_PROFILE_CARD, ControlKind::PushButton, "员工档案卡", 298, 253, 58, 18, kPushButton},
        }});

    // Departments, personnel states and posts share it; the caption is set when the screen opens.
    t.push_back({IDD_LOOKUP, "", 260, 185, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "序号：", 7, 143, 25, 8, kStatic},
            {IDC_LOOKUP_NUMBER, ControlKind::Edit, "", 34, 140, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "名称：", 96, 143, 25, 8, kStatic},
            {IDC_LOOKUP_NAME, ControlKind::Edit, "", 123, 140, 130, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 7, 166, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 70, 166, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 133, 166, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 196, 166, 58, 18, kDefPushButton},
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 246, 121, kReportList},
        }});

    // Each static text stands before its entry, whose buddy it is.
    t.push_back({IDD_AUDIT_LOG, "操作日志", 480, 262, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "起始日期：", 5, 10, 40, 8, kStatic},
            {IDC_AUDIT_FROM, ControlKind::Edit, "", 47, 7, 60, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "截止日期：", 117, 10, 40, 8, kStatic},
            {IDC_AUDIT_TO, ControlKind::Edit, "", 159, 7, 60, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "操作员：", 5, 31, 33, 8, kStatic},
            {IDC_AUDIT_OPERATOR, ControlKind::DropDownList, "", 47, 28, 100, 120, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "表：", 157, 31, 17, 8, kStatic},
            {IDC_AUDIT_TABLE, ControlKind::DropDownList, "", 177, 28, 80, 160, kDropDownList},
            {IDC_QUERY, ControlKind::PushButton, "查询(&A)", 350, 5, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 415, 5, 58, 18, kDefPushButton},
            {IDC_LIST, ControlKind::ListView, "", 5, 50, 470, 192, kReportList},
            {IDC_AUDIT_COUNT, ControlKind::StaticText, "", 5, 248, 300, 8, kStatic},
        }});

    // The payroll's rule sets: the list of sets and the month 现行规则 starts from.
    t.push_back({IDD_RULE_SET, "工资规则", 260, 190, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 246, 121, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "起始年：", 7, 143, 33, 8, kStatic},
            {IDC_RULE_START_YEAR, ControlKind::Edit, "", 42, 140, 40, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "起始月：", 96, 143, 33, 8, kStatic},
            {IDC_RULE_START_MONTH, ControlKind::Edit, "", 131, 140, 30, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加现行规则", 7, 165, 85, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除现行规则", 97, 165, 85, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 195, 165, 58, 18, kDefPushButton},
        }});

    // Special additional deductions: four label-entry pairs a row.
    t.push_back({IDD_SPECIAL_DEDUCTION, "专项附加扣除", 480, 225, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 466, 120, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 7, 136, 58, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 67, 133, 50, 100, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "年：", 125, 136, 58, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 185, 133, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "月：", 243, 136, 58, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 303, 133, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "至月：", 361, 136, 58, 8, kStatic},
            {IDC_DEDUCTION_TO_MONTH, ControlKind::Edit, "", 421, 133, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "子女教育：", 7, 156, 58, 8, kStatic},
            {IDC_CHILD_EDUCATION, ControlKind::Edit, "", 67, 153, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "子女数：", 125, 156, 58, 8, kStatic},
            {IDC_CHILDREN, ControlKind::Edit, "", 185, 153, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "婴幼儿照护：", 243, 156, 58, 8, kStatic},
            {IDC_INFANT_CARE, ControlKind::Edit, "", 303, 153, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "婴幼儿数：", 361, 156, 58, 8, kStatic},
            {IDC_INFANTS, ControlKind::Edit, "", 421, 153, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "继续教育：", 7, 176, 58, 8, kStatic},
            {IDC_CONTINUING_EDUCATION, ControlKind::Edit, "", 67, 173, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "住房贷款利息：", 125, 176, 58, 8, kStatic},
            {IDC_MORTGAGE_INTEREST, ControlKind::Edit, "", 185, 173, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "住房租金：", 243, 176, 58, 8, kStatic},
            {IDC_HOUSING_RENT, ControlKind::Edit, "", 303, 173, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "赡养老人：", 361, 176, 58, 8, kStatic},
            {IDC_ELDERLY_SUPPORT, ControlKind::Edit, "", 421, 173, 50, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 106, 200, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 176, 200, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 246, 200, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 316, 200, 58, 18, kDefPushButton},
        }});

    // The contribution settings from a month on: a row per contribution.
    t.push_back({IDD_CONTRIBUTION_SETTINGS, "社保公积金参数", 450, 323, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 436, 120, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "起始年：", 7, 136, 50, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 59, 133, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "起始月：", 127, 136, 50, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 179, 133, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "个人费率（%）", 99, 154, 70, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "基数下限", 199, 154, 70, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "基数上限", 299, 154, 70, 8, kStatic},
            {IDC_STATIC, ControlKind::StaticText, "养老保险：", 7, 169, 80, 8, kStatic},
            {IDC_CONTRIBUTION_FIRST + 0, ControlKind::Edit, "", 99, 166, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 1, ControlKind::Edit, "", 199, 166, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 2, ControlKind::Edit, "", 299, 166, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "医疗保险：", 7, 187, 80, 8, kStatic},
            {IDC_CONTRIBUTION_FIRST + 3, ControlKind::Edit, "", 99, 184, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 4, ControlKind::Edit, "", 199, 184, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 5, ControlKind::Edit, "", 299, 184, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "失业保险：", 7, 205, 80, 8, kStatic},
            {IDC_CONTRIBUTION_FIRST + 6, ControlKind::Edit, "", 99, 202, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 7, ControlKind::Edit, "", 199, 202, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 8, ControlKind::Edit, "", 299, 202, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "工伤保险：", 7, 223, 80, 8, kStatic},
            {IDC_CONTRIBUTION_FIRST + 9, ControlKind::Edit, "", 99, 220, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 10, ControlKind::Edit, "", 199, 220, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 11, ControlKind::Edit, "", 299, 220, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "生育保险：", 7, 241, 80, 8, kStatic},
            {IDC_CONTRIBUTION_FIRST + 12, ControlKind::Edit, "", 99, 238, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 13, ControlKind::Edit, "", 199, 238, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 14, ControlKind::Edit, "", 299, 238, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "公积金：", 7, 259, 80, 8, kStatic},
            {IDC_CONTRIBUTION_FIRST + 15, ControlKind::Edit, "", 99, 256, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 16, ControlKind::Edit, "", 199, 256, 80, 14, kEdit},
            {IDC_CONTRIBUTION_FIRST + 17, ControlKind::Edit, "", 299, 256, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "工会费：", 7, 277, 80, 8, kStatic},
            {IDC_CONTRIBUTION_FIRST + 18, ControlKind::Edit, "", 99, 274, 80, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 91, 298, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 161, 298, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 231, 298, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 301, 298, 58, 18, kDefPushButton},
        }});

    // An employee's contribution bases from a month on.
    t.push_back({IDD_CONTRIBUTION_BASE, "缴费基数", 400, 205, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 386, 120, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 7, 136, 50, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 59, 133, 70, 100, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "起始年：", 137, 136, 50, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 189, 133, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "起始月：", 247, 136, 50, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 299, 133, 50, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "社保基数：", 7, 156, 50, 8, kStatic},
            {IDC_SOCIAL_BASE, ControlKind::Edit, "", 59, 153, 70, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "公积金基数：", 137, 156, 50, 8, kStatic},
            {IDC_HOUSING_BASE, ControlKind::Edit, "", 189, 153, 70, 14, kEdit},
            {IDC_BASE_PROPOSE, ControlKind::PushButton, "按上年平均工资生成(&G)", 263, 150, 130, 18, kPushButton},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 66, 180, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 136, 180, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 206, 180, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 276, 180, 58, 18, kDefPushButton},
        }});

    // The bases "按上年平均工资生成" proposes, for the operator to look at before they are stored.
    t.push_back({IDD_BASE_PROPOSAL, "按上年平均工资生成缴费基数", 440, 262, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "起始年：", 7, 10, 34, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 43, 7, 40, 14, kEdit},
            {IDC_QUERY, ControlKind::DefPushButton, "生成(&G)", 91, 5, 58, 18, kDefPushButton},
            {IDC_BASE_PROPOSAL_SUMMARY, ControlKind::StaticText, "", 157, 10, 276, 8, kStatic},
            {IDC_LIST, ControlKind::ListView, "", 7, 28, 426, 202, kReportList},
            {IDC_BASE_PROPOSAL_SAVE, ControlKind::PushButton, "保存(&S)", 7, 238, 58, 18, kPushButton},
            {IDCANCEL, ControlKind::PushButton, "取消(&C)", 375, 238, 58, 18, kPushButton},
        }});

    // An employee's way of taxing the annual one-off bonus in a tax year.
    t.push_back({IDD_BONUS_CHOICE, "年终奖计税", 400, 205, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 386, 120, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 7, 136, 50, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 59, 133, 70, 100, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "纳税年度：", 137, 136, 58, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 197, 133, 40, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "计税方式：", 245, 136, 58, 8, kStatic},
            {IDC_BONUS_TAXATION, ControlKind::DropDownList, "", 305, 133, 88, 100, kDropDownList},
            {IDC_BONUS_DEFAULT, ControlKind::StaticText, "", 7, 158, 386, 8, kStatic},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 66, 180, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 136, 180, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 206, 180, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 276, 180, 58, 18, kDefPushButton},
        }});

    // The pay items: name, income or deduction, taxable or not, their order.
    t.push_back({IDD_PAY_ITEM, "工资项目", 400, 205, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 386, 120, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "名称：", 7, 136, 40, 8, kStatic},
            {IDC_PAY_ITEM_NAME, ControlKind::Edit, "", 49, 133, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "类型：", 137, 136, 40, 8, kStatic},
            {IDC_PAY_ITEM_TYPE, ControlKind::DropDownList, "", 179, 133, 50, 100, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "计税：", 237, 136, 40, 8, kStatic},
            {IDC_PAY_ITEM_TAXED, ControlKind::DropDownList, "", 279, 133, 50, 100, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "序号：", 7, 156, 40, 8, kStatic},
            {IDC_PAY_ITEM_ORDER, ControlKind::Edit, "", 49, 153, 80, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "种类：", 137, 156, 40, 8, kStatic},
            {IDC_PAY_ITEM_KIND, ControlKind::DropDownList, "", 179, 153, 90, 100, kDropDownList},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 66, 180, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 136, 180, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 206, 180, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 276, 180, 58, 18, kDefPushButton},
        }});

    // Cells are typed or pasted; 保存 stores the month's changes in one go. Enter in
    // the month reads it; in the grid it moves down a row.
    t.push_back({IDD_PAY_ITEM_GRID, "工资加减项", 560, 330, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "年：", 7, 10, 17, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 25, 7, 34, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "月：", 66, 10, 17, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 84, 7, 22, 14, kEdit},
            {IDC_QUERY, ControlKind::DefPushButton, "读取(&R)", 115, 5, 58, 18, kDefPushButton},
            {IDC_PAY_GRID_HINT, ControlKind::StaticText, "Ctrl+V：从电子表格粘贴；Delete：清除所选单元格", 185, 10, 250, 8, kStatic},
            {IDC_PAY_GRID, ControlKind::Grid, "", 7, 28, 546, 266, WS_BORDER | WS_TABSTOP},
            {IDC_PAY_GRID_SUMMARY, ControlKind::StaticText, "", 7, 310, 350, 8, kStatic},
            {IDC_PAY_GRID_SAVE, ControlKind::PushButton, "保存(&S)", 410, 305, 58, 18, kPushButton},
            {IDOK, ControlKind::PushButton, "退出(&Q)", 495, 305, 58, 18, kPushButton},
        }});

    // Payslips: 预览 is the default button, 退出 closes like Esc.
    t.push_back({IDD_PAYSLIP, "工资条", 312, 62, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "年：", 10, 12, 17, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 30, 10, 36, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "月：", 78, 12, 17, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 98, 10, 24, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "部门：", 136, 12, 25, 8, kStatic},
            {IDC_DEPARTMENT, ControlKind::DropDownList, "", 164, 10, 100, 90, kDropDownList},
            {IDC_PAYSLIP_PREVIEW, ControlKind::DefPushButton, "预览(&V)", 7, 36, 70, 18, kDefPushButton},
            {IDC_PRINT, ControlKind::PushButton, "打印(&P)", 83, 36, 70, 18, kPushButton},
            {IDC_PAYSLIP_SAVE_PDF, ControlKind::PushButton, "保存为PDF(&S)", 159, 36, 70, 18, kPushButton},
            {IDCANCEL, ControlKind::PushButton, "退出(&Q)", 235, 36, 70, 18, kPushButton},
        }});

    // The rows of an import file before they are stored; the summary is set when it opens.
    t.push_back({IDD_IMPORT_PREVIEW, "导入预览", 460, 262, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_IMPORT_SUMMARY, ControlKind::StaticText, "", 7, 7, 446, 8, kStatic},
            {IDC_LIST, ControlKind::ListView, "", 7, 20, 446, 210, kReportList},
            {IDOK, ControlKind::DefPushButton, "导入(&I)", 7, 238, 58, 18, kDefPushButton},
            {IDC_IMPORT_GOOD, ControlKind::PushButton, "仅导入正确行(&G)", 72, 238, 84, 18, kPushButton},
            {IDCANCEL, ControlKind::PushButton, "取消(&C)", 395, 238, 58, 18, kPushButton},
        }});

    // The grid takes the employees of the selection; 保存 stores them in one go.
    t.push_back({IDD_PAYROLL_RUN, "月度工资", 620, 370, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "年：", 7, 10, 17, 8, kStatic},
            {IDC_YEAR, ControlKind::Edit, "", 25, 7, 34, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "月：", 66, 10, 17, 8, kStatic},
            {IDC_MONTH, ControlKind::Edit, "", 84, 7, 22, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "部门：", 115, 10, 25, 8, kStatic},
            {IDC_DEPARTMENT, ControlKind::DropDownList, "", 141, 7, 90, 120, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "人员状态：", 240, 10, 40, 8, kStatic},
            {IDC_STATE, ControlKind::DropDownList, "", 281, 7, 70, 120, kDropDownList},
            {IDC_QUERY, ControlKind::DefPushButton, "计算(&C)", 360, 5, 58, 18, kDefPushButton},
            {IDC_PAYROLL_RECOMPUTE, ControlKind::CheckBox, "重新计算已保存的工资(&R)", 430, 8, 120, 12, WS_TABSTOP},
            {IDC_PAYROLL_GRID, ControlKind::Grid, "", 7, 28, 606, 306, WS_BORDER | WS_TABSTOP},
            {IDC_PAYROLL_SUMMARY, ControlKind::StaticText, "", 7, 350, 250, 8, kStatic},
            {IDC_PAYROLL_PROGRESS, ControlKind::ProgressBar, "", 262, 349, 126, 10, 0},
            {IDC_PAYROLL_SAVE, ControlKind::PushButton, "保存(&S)", 396, 345, 58, 18, kPushButton},
            {IDC_PRINT, ControlKind::PushButton, "打印/保存为PDF(&P)", 458, 345, 94, 18, kPushButton},
            {IDOK, ControlKind::PushButton, "退出(&Q)", 556, 345, 57, 18, kPushButton},
        }});

    // The chart takes two thirds of the width; the table beside it is its accessible form.
    t.push_back({IDD_STATISTICS, "统计分析", 600, 360, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_STATIC, ControlKind::StaticText, "统计项目：", 7, 10, 42, 8, kStatic},
            {IDC_STATISTICS_ENTRY, ControlKind::DropDownList, "", 51, 7, 130, 160, kDropDownList},
            {IDC_SAVE_PNG, ControlKind::PushButton, "保存为PNG(&G)", 278, 5, 76, 18, kPushButton},
            {IDC_SAVE_PDF, ControlKind::PushButton, "保存为PDF(&F)", 358, 5, 76, 18, kPushButton},
            {IDC_SAVE_CSV, ControlKind::PushButton, "保存为CSV(&C)", 438, 5, 76, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 535, 5, 58, 18, kDefPushButton},
            {IDC_STATISTICS_CHART, ControlKind::Chart, "", 7, 30, 381, 323, WS_BORDER},
            {IDC_LIST, ControlKind::ListView, "", 393, 30, 200, 323, kReportList},
        }});

    t.push_back({IDD_CONTRACT, "劳动合同", 400, 232, kSongTi, kPointSize, kModalDialog,
        {
            {IDC_LIST, ControlKind::ListView, "", 7, 7, 386, 122, kReportList},
            {IDC_STATIC, ControlKind::StaticText, "姓名：", 7, 141, 33, 8, kStatic},
            {IDC_EMPLOYEE, ControlKind::DropDownList, "", 52, 138, 100, 146, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "合同编号：", 162, 141, 41, 8, kStatic},
            {IDC_CONTRACT_NUMBER, ControlKind::Edit, "", 207, 138, 70, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "合同类型：", 285, 141, 41, 8, kStatic},
            {IDC_CONTRACT_TYPE, ControlKind::DropDownList, "", 328, 138, 65, 60, kDropDownList},
            {IDC_STATIC, ControlKind::StaticText, "开始日期：", 7, 163, 41, 8, kStatic},
            {IDC_CONTRACT_START, ControlKind::Edit, "", 52, 160, 60, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "结束日期：", 122, 163, 41, 8, kStatic},
            {IDC_CONTRACT_END, ControlKind::Edit, "", 166, 160, 60, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "试用期结束日期：", 236, 163, 65, 8, kStatic},
            {IDC_PROBATION_END, ControlKind::Edit, "", 303, 160, 60, 14, kEdit},
            {IDC_STATIC, ControlKind::StaticText, "备注：", 7, 185, 33, 8, kStatic},
            {IDC_CONTRACT_NOTE, ControlKind::Edit, "", 52, 182, 341, 14, kEdit},
            {IDC_ADD, ControlKind::PushButton, "添加(&A)", 25, 207, 58, 18, kPushButton},
            {IDC_MODIFY, ControlKind::PushButton, "修改(&M)", 125, 207, 58, 18, kPushButton},
            {IDC_DELETE, ControlKind::PushButton, "删除(&D)", 225, 207, 58, 18, kPushButton},
            {IDOK, ControlKind::DefPushButton, "退出(&Q)", 325, 207, 58, 18, kDefPushButton},
        }});
    return t;
}
// clang-format on

}  // namespace

const std::vector<DialogTemplate>& DialogTemplates()
{
    static const std::vector<DialogTemplate> templates = MakeTemplates();
    return templates;
}

const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate& t : DialogTemplates())
        if (t.id == id) return &t;
    return nullptr;
}
