#pragma once
#include "base/MessagePresenter.h"

// Shows a request as a modal QMessageBox with no owner window: its caption,
// text, icon, buttons and default button; Esc answers Cancel or No (OK for a
// box with OK only). Returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(const MessageRequest& request);
