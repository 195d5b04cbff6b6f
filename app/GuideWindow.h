#pragma once
#include "controls/UiHelper.h"
#include "base/WorkFolder.h"

#include <QString>
#include <QWidget>

#include <vector>

class QApplication;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QTextDocument;
class QTreeWidget;

// The user guide: an HTML file in the data folder (guide/index.html), shown
// with its contents pane and a search field. Each screen of the menu has a
// section of its own, named by GuideAnchor (res/MainMenu.h); F1 opens the
// section of the screen in front, or the beginning.

// A heading of the guide: level 1 to 3, its text and the anchor it carries.
struct GuideHeading
{
    int level;
    QString title;
    QString anchor;
};
// The headings of the document, in order; only those with an anchor.
std::vector<GuideHeading> GuideHeadings(const QTextDocument& document);

class CGuideWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CGuideWindow(QWidget* parent = nullptr);

    // Loads the guide (again) and shows the section; an empty anchor shows the
    // beginning. False, and nothing shown, when the file cannot be read.
    bool ShowSection(const QString& file, const QString& anchor);

    QTextBrowser* Browser() const { return m_pBrowser; }
    QTreeWidget* Contents() const { return m_pContents; }
    QLineEdit* SearchField() const { return m_pSearch; }
    // The anchor last shown through ShowSection or the contents pane.
    QString CurrentAnchor() const { return m_anchor; }

private:
    void FillContents();
    void FindNext();
    void GoTo(const QString& anchor);

    QTreeWidget* m_pContents;
    QLineEdit* m_pSearch;
    QLabel* m_pSearchResult;
    QTextBrowser* m_pBrowser;
    QString m_anchor;
};

// Opens the guide at the section of the screen command (0: the beginning),
// above the modal screen when one is open so that both stay usable. A missing
// guide file is one error box "找不到使用说明：PATH".
void OpenGuide(int command, const QString& file = GuideFile());
// The same for a section by its anchor (empty: the beginning).
void OpenSection(const QString& anchor, const QString& file = GuideFile());
// What F1 opens: the section of the open screen, of the login or the first-run
// setup in front, or the beginning.
void OpenGuideInFront();
// The guide window now open; null when none is.
CGuideWindow* OpenGuideWindow();

// F1 anywhere in the application: OpenGuideInFront.
void InstallGuideKey(QApplication* application);
