#pragma once
#include <QString>

#include <functional>

// Every message box of the program goes through one presenter: the GUI installs
// one that shows a real box, tests install one that records the text and answers.
// Without a GUI the default writes the message to standard error.

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The answers, with the values the Windows boxes return.
enum MessageAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageRequest
{
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    int defaultButton = IDOK;
};

using MessagePresenter = std::function<int(const MessageRequest&)>;

// Installs a presenter and returns the one it replaces; an empty one restores the default.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

int PresentMessage(const MessageRequest& request);

// The toolkit's own box: caption "Quorvan", warning icon, OK only.
void AfxMessageBox(const QString& text);

// The program's warning box: caption "人事管理系统 ", warning icon, OK only (CUiHelper::ShowWarning).
int ShowWarningBox(const QString& text);
