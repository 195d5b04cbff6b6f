#include "app/MainMenu.h"

const std::vector<MenuPopup>& MainMenu()
{
    static const std::vector<MenuPopup> menu = {
        {"用户管理(&S)", {{"操作用户管理(&L)", ID_OPERATOR_USER}, {"注销", ID_SYS_LOGOUT}}, 0},
        {"人事管理",
         {{"员工信息", ID_EMPLOYEE},
          {"导入员工信息...", ID_IMPORT_EMPLOYEE},
          {"劳动合同", ID_CONTRACT},
          {"到期提醒", ID_REMINDERS},
          {"部门设置", ID_DEPARTMENT_LIST},
          {"人员状态设置", ID_STATE_LIST},
          {"职务设置", ID_POST_LIST}},
         0},
        {"培训管理", {{"培训信息", ID_TRAINING}}, 0},
        {"考勤管理", {{"考勤信息", ID_ATTENDANCE}, {"导入考勤信息...", ID_IMPORT_ATTENDANCE}}, 0},
        {"工资管理",
         {{"工资信息", ID_SALARY},
          {"月度工资", ID_PAYROLL_RUN},
          {"工资规则", ID_RULE_SET},
          {"专项附加扣除", ID_SPECIAL_DEDUCTION},
          {"社保公积金参数", ID_CONTRIBUTION_SETTINGS},
          {"缴费基数", ID_CONTRIBUTION_BASE},
          {"年终奖计税", ID_BONUS_CHOICE},
          {"工资项目", ID_PAY_ITEM},
          {"工资加减项", ID_PAY_ITEM_GRID},
          {"工资条", ID_PAYSLIP}},
         0},
        {"资源管理", {{"资源信息", ID_RESOURCE}}, 0},
        {"党员管理", {{"党员信息", ID_PARTY_MEMBER}}, 0},
        {"休假管理", {{"休假信息", ID_LEAVE}}, 0},
        {"工会管理", {{"工会信息", ID_UNION}}, 0},
        {"信息查询",
         {{"人员信息查询", ID_QUERY_EMPLOYEE},
          {"考勤工资查询", ID_QUERY_ATTENDANCE_SALARY},
          {"工会活动查询", ID_QUERY_UNION},
          {"其它查询", ID_QUERY_OTHER},
          {"统计分析", ID_QUERY_STATISTICS}},
         0},
        {"系统维护",
         {{"备份数据库…", ID_SYS_BACKUP}, {"恢复数据库…", ID_SYS_RESTORE}, {"操作日志", ID_SYS_AUDIT_LOG}},
         0},
        {"帮助(&H)", {{"使用说明(&H)", ID_HELP}, {"关于 Quorvan(&A)...", ID_APP_ABOUT}}, 0},
        {"退出系统(&Q)", {}, ID_SYS_EXIT},
    };
    return menu;
}

QString GuideAnchor(int command) { return QStringLiteral("cmd%1").arg(command); }

std::vector<Accelerator> MainAccelerators()
{
    return {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},         {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO}, {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},   {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},   {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE}, {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
    };
}

QString ResourceString(int id)
{
    switch (id) {
    case IDR_MAINFRAME: return QStringLiteral("Quorvan\n\nQuorvan\n\n\nQuorvan.Document\nQuorvan Document");
    case AFX_IDS_APP_TITLE: return QStringLiteral("Quorvan");
    case AFX_IDS_IDLEMESSAGE: return QStringLiteral("就绪");
    case ID_INDICATOR_CAPS: return QStringLiteral("大写");
    case ID_INDICATOR_NUM: return QStringLiteral("数字");
    case ID_INDICATOR_SCRL: return QStringLiteral("滚动");
    default: return {};
    }
}
