#pragma once
// Menu, accelerator table and string table of resource 128, and the command ids.

#include <QKeySequence>
#include <QString>

#include <vector>

inline constexpr int IDR_MAINFRAME = 128;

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

// Commands reached only through the accelerators.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

// Status bar.
inline constexpr int ID_SEPARATOR = 0;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int AFX_IDW_STATUS_BAR = 59393;

// Strings.
inline constexpr int AFX_IDS_APP_TITLE = 57344;
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;

struct MenuCommand {
    const char* text;  // UTF-8, "&" marks the mnemonic
    int command;
};

struct MenuPopup {
    const char* title;  // UTF-8
    std::vector<MenuCommand> items;
    int command;  // for an item standing on the bar itself (退出系统(&Q) 32771), else 0
};

// Menu 128, popups from the left.
const std::vector<MenuPopup>& MainMenu();

// The anchor of the command's section in the user guide: "cmd" and the
// command's number, as in <h3 id="cmd32810"><a name="cmd32810"></a>员工信息</h3>.
// Every screen of the menu has one.
QString GuideAnchor(int command);

struct Accelerator {
    QKeySequence keys;
    int command;
};

// Accelerator table 128.
std::vector<Accelerator> MainAccelerators();

// The string table: 128 (document string), 57344, 57345 and the indicator texts
// 59137 to 59139. Empty for an id without a string.
QString ResourceString(int id);
