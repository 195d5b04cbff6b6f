#include "controls/GuiMessagePresenter.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int ShowMessageBox(const MessageRequest& request)
{
    QMessageBox box(BoxIcon(request.icon), request.caption, request.text);
    struct Choice
    {
        QMessageBox::StandardButton button;
        int answer;
        const char* text;  // as the program's Chinese boxes label them
    };
    std::vector<Choice> choices;
    switch (request.buttons) {
    case MessageButtons::Ok: choices = {{QMessageBox::Ok, IDOK, "确定"}}; break;
    case MessageButtons::OkCancel:
        choices = {{QMessageBox::Ok, IDOK, "确定"}, {QMessageBox::Cancel, IDCANCEL, "取消"}};
        break;
    case MessageButtons::YesNo:
        choices = {{QMessageBox::Yes, IDYES, "是(&Y)"}, {QMessageBox::No, IDNO, "否(&N)"}};
        break;
    case MessageButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, IDYES, "是(&Y)"},
                   {QMessageBox::No, IDNO, "否(&N)"},
                   {QMessageBox::Cancel, IDCANCEL, "取消"}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    for (const Choice& c : choices) {
        box.button(c.button)->setText(QString::fromUtf8(c.text));
        if (c.answer == request.defaultButton) box.setDefaultButton(c.button);
    }
    // The negative answer (cancel, where there is one), or the only one.
    box.setEscapeButton(box.button(choices.back().button));

    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& c : choices) {
        if (c.button == pressed) return c.answer;
    }
    return choices.back().answer;
}
