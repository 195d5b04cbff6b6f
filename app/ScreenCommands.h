#pragma once
#include <vector>

class CDbConnection;
class QWidget;

// Opens the screen of a menu command on the shared connection as a window of
// its own (a window of parent), destroyed when it closes; several screens are
// open at once, one per command: choosing an open one raises it. The commands
// that are no screen (backup, restore, import) run here to their end. False
// when the command opens nothing.
bool RunScreen(int command, CDbConnection* connection, QWidget* parent = nullptr);

// The screens open now, in command order; the open screen of a command or null.
std::vector<QWidget*> OpenScreenWindows();
QWidget* OpenScreenOf(int command);

// The command of the screen whose window is active; 0 when none is.
int CurrentScreenCommand();
