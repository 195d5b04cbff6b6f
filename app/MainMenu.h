#pragma once
// Menu, accelerator table and string table of resource 128, and the command ids.

#include "base/CommandIds.h"

#include <QKeySequence>
#include <QString>

#include <vector>

inline constexpr int IDR_MAINFRAME = 128;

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

struct MenuCommand
{
    const char* text;  // UTF-8, "&" marks the mnemonic
    int command;
};

struct MenuPopup
{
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

struct Accelerator
{
    QKeySequence keys;
    int command;
};

// Accelerator table 128.
std::vector<Accelerator> MainAccelerators();

// The string table: 128 (document string), 57344, 57345 and the indicator texts
// 59137 to 59139. Empty for an id without a string.
QString ResourceString(int id);
