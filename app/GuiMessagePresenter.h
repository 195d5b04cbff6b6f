#pragma once
#include "app/MessagePresenter.h"

// Shows a request as a modal QMessageBox with no owner window: its caption,
// text, icon, buttons and default button; Esc answers Cancel or No (OK for a
// box with OK only). Returns IDOK, IDCANCEL, IDYES or IDNO.
//
// Test seam: when the environment variable QUORVAN_MESSAGE_LOG names a file,
// each box's text is appended to it as one line and the box is answered with
// its default button without being shown, so that a test can run the program
// headless and read which boxes it showed.
int ShowMessageBox(const MessageRequest& request);

// Makes ShowMessageBox the presenter of every box; returns the previous one.
MessagePresenter InstallGuiMessagePresenter();
