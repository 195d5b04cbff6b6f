#pragma once

class CDbConnection;

// Runs the screen of a menu command modally on the shared connection: the
// dialog is constructed, shown with DoModal and destroyed here, so nothing of
// it stays behind. False when the command opens no screen.
bool RunScreen(int command, CDbConnection* connection);

// The command whose screen RunScreen is showing; 0 while none is open.
int CurrentScreenCommand();
