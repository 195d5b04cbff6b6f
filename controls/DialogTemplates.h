#pragma once
// Every dialog of the program as data: caption, size and font, and the controls in
// tab order with their positions in dialog units. CTemplateDialog builds the widgets.

#include <vector>

// Style bits, with the values the resource compiler gives them. Dialog styles
// describe the frame; control styles are read per kind, so the class-specific
// low bits overlap between kinds as they do in a resource script.
inline constexpr unsigned WS_POPUP = 0x80000000u;
inline constexpr unsigned WS_DISABLED = 0x08000000u;
inline constexpr unsigned WS_CAPTION = 0x00C00000u;
inline constexpr unsigned WS_BORDER = 0x00800000u;
inline constexpr unsigned WS_VSCROLL = 0x00200000u;
inline constexpr unsigned WS_SYSMENU = 0x00080000u;
inline constexpr unsigned WS_GROUP = 0x00020000u;
inline constexpr unsigned WS_TABSTOP = 0x00010000u;
inline constexpr unsigned DS_MODALFRAME = 0x80u;
inline constexpr unsigned DS_SETFONT = 0x40u;

inline constexpr unsigned SS_LEFT = 0x0u;
inline constexpr unsigned SS_ICON = 0x3u;
inline constexpr unsigned ES_PASSWORD = 0x20u;
inline constexpr unsigned ES_AUTOHSCROLL = 0x80u;
inline constexpr unsigned BS_PUSHBUTTON = 0x0u;
inline constexpr unsigned BS_DEFPUSHBUTTON = 0x1u;
inline constexpr unsigned LVS_REPORT = 0x1u;
inline constexpr unsigned LVS_SINGLESEL = 0x4u;
inline constexpr unsigned CBS_DROPDOWNLIST = 0x3u;
inline constexpr unsigned CBS_SORT = 0x100u;

enum class ControlKind {
    StaticText,     // QLabel; "&" marks the mnemonic
    Edit,           // QLineEdit; ES_PASSWORD masks the entry
    PushButton,     // CIconButton
    DefPushButton,  // CIconButton, the dialog's default button
    ListView,       // CListView
    DropDownList,   // CMultiColumnCombo; cy is the height with the list dropped
    Icon,           // QLabel with an icon; text holds the icon's resource id ("128")
    GroupBox,       // QGroupBox frame with its title
    Chart,          // QChartView with an empty chart, no animations
    CheckBox,       // QCheckBox; "&" marks the mnemonic
    Grid,           // QTableView for a model the dialog gives it, cells editable where the model says
    ProgressBar,    // QProgressBar, hidden until the dialog shows it
};

struct ControlTemplate
{
    int id;  // IDC_STATIC (-1) for the static texts that no code reads
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, cx, cy;  // dialog units
    unsigned style;
};

struct DialogTemplate
{
    int id;
    const char* caption;  // UTF-8
    int cx, cy;           // client area, dialog units
    const char* fontFace;
    int pointSize;
    unsigned style;
    std::vector<ControlTemplate> controls;  // in tab order
};

// Null for an id without a template.
const DialogTemplate* FindDialogTemplate(int id);
// All templates, in id order.
const std::vector<DialogTemplate>& DialogTemplates();

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_LOGIN = 130;
inline constexpr int IDD_SPLASH = 131;
inline constexpr int IDD_OPERATOR_USER = 132;
inline constexpr int IDD_LOCK = 133;
inline constexpr int IDD_ATTENDANCE = 176;
inline constexpr int IDD_RESOURCE = 177;
inline constexpr int IDD_TRAINING = 178;
inline constexpr int IDD_SALARY = 180;
inline constexpr int IDD_UNION = 181;
inline constexpr int IDD_PARTY_MEMBER = 184;
inline constexpr int IDD_LEAVE = 185;
inline constexpr int IDD_EMPLOYEE_QUERY = 186;
inline constexpr int IDD_OTHER_QUERY = 187;
inline constexpr int IDD_ATTENDANCE_SALARY_QUERY = 189;
inline constexpr int IDD_UNION_QUERY = 190;
inline constexpr int IDD_EMPLOYEE = 195;
inline constexpr int IDD_LOOKUP = 196;
inline constexpr int IDD_AUDIT_LOG = 197;

// Payslips.
inline constexpr int IDD_PAYSLIP = 210;

// The import preview.
inline constexpr int IDD_IMPORT_PREVIEW = 213;
// The month's payroll of the office.
inline constexpr int IDD_PAYROLL_RUN = 214;
inline constexpr int IDD_STATISTICS = 220;

// The labour contracts.
inline constexpr int IDD_CONTRACT = 230;

// The payroll's rule sets and special additional deductions.
inline constexpr int IDD_RULE_SET = 211;
inline constexpr int IDD_SPECIAL_DEDUCTION = 212;
// 现行规则's contribution bases and pay items.
inline constexpr int IDD_CONTRIBUTION_SETTINGS = 240;
inline constexpr int IDD_CONTRIBUTION_BASE = 241;
inline constexpr int IDD_PAY_ITEM = 242;
// The bases proposed from the year before's pay, and the annual bonus's way of taxing.
inline constexpr int IDD_BASE_PROPOSAL = 245;
inline constexpr int IDD_BONUS_CHOICE = 246;
// A month's 工资加减项 as a grid of employees and items.
inline constexpr int IDD_PAY_ITEM_GRID = 243;
