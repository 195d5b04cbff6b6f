#pragma once

class CDbConnection;

// The dialog template that a screen command of the main menu opens; 0 for a
// command that opens no screen.
int ScreenTemplate(int command);

// Runs the screen of a menu command modally on the shared connection: the
// dialog is constructed, shown with DoModal and destroyed here, so nothing of
// it stays behind. False when the command opens no screen.
bool RunScreen(int command, CDbConnection* connection);
