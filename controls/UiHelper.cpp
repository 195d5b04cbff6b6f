#include "controls/UiHelper.h"

#include "base/AppGlobals.h"
#include "base/MessagePresenter.h"
#include "base/PasswordHash.h"
#include "controls/ListView.h"
#include "data/NumberText.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <utility>

namespace {

int Box(QString text, MessageIcon icon, MessageButtons buttons, int defaultButton)
{
    return PresentMessage({QString::fromUtf8(g_strAppTitle), std::move(text), icon, buttons, defaultButton});
}

CUiHelper::TextAnswerer& TextAnswererSlot()
{
    static CUiHelper::TextAnswerer answerer;
    return answerer;
}

void ApplyWidths(CListView& list, const int* widths, size_t count)
{
    const int columns = list.ColumnCount();
    for (int i = 0; i < columns && static_cast<size_t>(i) < count; ++i) {
        if (widths[i] >= 0) list.SetColumnWidth(i, widths[i] & 0xFFFF);
    }
}

}  // namespace

int CUiHelper::ShowInfo(QString text) const
{
    return Box(std::move(text), MessageIcon::Information, MessageButtons::Ok, IDOK);
}

int CUiHelper::ShowWarning(QString text) const { return ShowWarningBox(text); }

int CUiHelper::ShowError(QString text) const
{
    return Box(std::move(text), MessageIcon::Error, MessageButtons::Ok, IDOK);
}

int CUiHelper::AskOkCancel(QString text) const
{
    return Box(std::move(text), MessageIcon::Question, MessageButtons::OkCancel, IDCANCEL);
}

int CUiHelper::AskYesNo(QString text) const
{
    return Box(std::move(text), MessageIcon::Question, MessageButtons::YesNo, IDNO);
}

int CUiHelper::AskYesNoCancel(QString text) const
{
    return Box(std::move(text), MessageIcon::Question, MessageButtons::YesNoCancel, IDCANCEL);
}

std::optional<QString> CUiHelper::AskText(QString prompt) const
{
    if (const TextAnswerer& answerer = TextAnswererSlot()) return answerer(prompt);
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), QString::fromUtf8(g_strAppTitle), prompt,
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

CUiHelper::TextAnswerer CUiHelper::SetTextAnswerer(TextAnswerer answerer)
{
    return std::exchange(TextAnswererSlot(), std::move(answerer));
}

void CUiHelper::Trim(QString& text) { text = TrimCWhiteSpace(text); }

void CUiHelper::WipeEntry(QLineEdit* entry)
{
    if (!entry) return;
    QString held = entry->text();
    entry->setText(QString());  // replaces the entry's text and its undo history: held is the last copy
    WipeText(held);
}

void CUiHelper::SetColumnWidths(CListView& list, std::initializer_list<int> widths) const
{
    ApplyWidths(list, widths.begin(), widths.size());
}

void CUiHelper::SetColumnWidths(CListView& list, const std::vector<int>& widths) const
{
    ApplyWidths(list, widths.data(), widths.size());
}
