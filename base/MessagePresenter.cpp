#include "base/MessagePresenter.h"

#include "base/AppGlobals.h"

#include <cstdio>

namespace {

int WriteToStandardError(const MessageRequest& request)
{
    std::fprintf(stderr, "%s: %s\n", request.caption.toUtf8().constData(), request.text.toUtf8().constData());
    return request.defaultButton;
}

MessagePresenter& CurrentPresenter()
{
    static MessagePresenter presenter = WriteToStandardError;
    return presenter;
}

}  // namespace

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    MessagePresenter previous = CurrentPresenter();
    CurrentPresenter() = presenter ? std::move(presenter) : MessagePresenter(WriteToStandardError);
    return previous;
}

int PresentMessage(const MessageRequest& request) { return CurrentPresenter()(request); }

void AfxMessageBox(const QString& text)
{
    PresentMessage({QString::fromUtf8(g_strAppName), text, MessageIcon::Warning, MessageButtons::Ok, IDOK});
}

int ShowWarningBox(const QString& text)
{
    return PresentMessage({QString::fromUtf8(g_strAppTitle), text, MessageIcon::Warning, MessageButtons::Ok, IDOK});
}
