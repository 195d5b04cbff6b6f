#pragma once
#include "base/MessagePresenter.h"  // the answers IDOK, IDCANCEL, IDYES, IDNO

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class CListView;
class QLineEdit;

// The message boxes every screen shows, with the program's caption, and two
// small chores the screens repeat. Holds no state; owners keep one by value.
class CUiHelper
{
public:
    CUiHelper() = default;
    virtual ~CUiHelper() = default;

    // OK only; IDOK.
    int ShowInfo(QString text) const;
    int ShowWarning(QString text) const;
    int ShowError(QString text) const;
    // The questions default to the negative answer: Enter gives IDCANCEL or IDNO.
    int AskOkCancel(QString text) const;
    int AskYesNo(QString text) const;
    // Yes, No or Cancel, as before leaving changes not stored; Enter and Esc give IDCANCEL.
    int AskYesNoCancel(QString text) const;
    // A one-line text question with OK and Cancel; none when cancelled.
    std::optional<QString> AskText(QString prompt) const;
    // Tests answer the text questions here; an empty one restores the input box.
    using TextAnswerer = std::function<std::optional<QString>(const QString& prompt)>;
    static TextAnswerer SetTextAnswerer(TextAnswerer answerer);

    // Removes blank, tab, line feed, vertical tab, form feed and carriage return
    // at both ends; characters inside stay.
    static void Trim(QString& text);

    // Empties a password entry, overwriting the text it held (its undo history goes too).
    static void WipeEntry(QLineEdit* entry);

    // One width per column from the left; a negative width leaves that column
    // as it is. Widths beyond the list's columns are not used.
    void SetColumnWidths(CListView& list, std::initializer_list<int> widths) const;
    void SetColumnWidths(CListView& list, const std::vector<int>& widths) const;
};
