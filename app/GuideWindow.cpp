#include "app/GuideWindow.h"

#include "app/DeskLock.h"
#include "app/LoginDlg.h"
#include "app/ScreenCommands.h"
#include "app/SetupDlg.h"
#include "app/MainMenu.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPointer<CGuideWindow>& Window()
{
    static QPointer<CGuideWindow> window;
    return window;
}

// Before the toolkit's own shortcuts see the key, so that it works inside modal screens too.
class CGuideKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat()) return false;
        OpenGuideInFront();
        return true;
    }
};

}  // namespace

std::vector<GuideHeading> GuideHeadings(const QTextDocument& document)
{
    std::vector<GuideHeading> headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 3) continue;
        QString anchor;
        for (auto it = block.begin(); !it.atEnd() && anchor.isEmpty(); ++it)
            if (const QStringList names = it.fragment().charFormat().anchorNames(); !names.isEmpty())
                anchor = names.front();
        if (!anchor.isEmpty()) headings.push_back({level, block.text().trimmed(), anchor});
    }
    return headings;
}

CGuideWindow::CGuideWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_pContents(new QTreeWidget), m_pSearch(new QLineEdit), m_pSearchResult(new QLabel),
      m_pBrowser(new QTextBrowser)
{
    setObjectName(QStringLiteral("CGuideWindow"));
    setWindowTitle(QStringLiteral("使用说明"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_pContents->setHeaderHidden(true);
    m_pContents->setObjectName(QStringLiteral("contents"));
    m_pSearch->setPlaceholderText(QStringLiteral("查找"));
    m_pSearch->setClearButtonEnabled(true);
    m_pSearchResult->setObjectName(QStringLiteral("searchResult"));
    m_pBrowser->setOpenExternalLinks(true);

    auto* find = new QPushButton(QStringLiteral("查找下一个"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("查找：")));
    searchRow->addWidget(m_pSearch, 1);
    searchRow->addWidget(find);
    searchRow->addWidget(m_pSearchResult);
    auto* splitter = new QSplitter;
    splitter->addWidget(m_pContents);
    splitter->addWidget(m_pBrowser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 620});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(splitter, 1);
    resize(880, 640);

    connect(m_pSearch, &QLineEdit::returnPressed, this, &CGuideWindow::FindNext);
    connect(find, &QPushButton::clicked, this, &CGuideWindow::FindNext);
    connect(m_pSearch, &QLineEdit::textChanged, m_pSearchResult, &QLabel::clear);
    connect(m_pContents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { GoTo(item->data(0, Qt::UserRole).toString()); });
    connect(m_pContents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { GoTo(item->data(0, Qt::UserRole).toString()); });
}

bool CGuideWindow::ShowSection(const QString& file, const QString& anchor)
{
    if (!QFileInfo(file).isReadable()) return false;
    const QUrl url = QUrl::fromLocalFile(file);
    if (m_pBrowser->source().adjusted(QUrl::RemoveFragment) != url) {
        m_pBrowser->setSource(url);
        FillContents();
    }
    GoTo(anchor);
    return true;
}

void CGuideWindow::GoTo(const QString& anchor)
{
    m_anchor = anchor;
    if (anchor.isEmpty())
        m_pBrowser->scrollToAnchor(QString()), m_pBrowser->moveCursor(QTextCursor::Start);
    else
        m_pBrowser->scrollToAnchor(anchor);
    for (QTreeWidgetItemIterator it(m_pContents); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == anchor) m_pContents->setCurrentItem(*it);
}

void CGuideWindow::FillContents()
{
    m_pContents->clear();
    // The title and the chapters at the top, the screens under their chapter.
    QTreeWidgetItem* chapter = nullptr;
    for (const GuideHeading& heading : GuideHeadings(*m_pBrowser->document())) {
        auto* item = heading.level == 3 && chapter ? new QTreeWidgetItem(chapter) : new QTreeWidgetItem(m_pContents);
        item->setText(0, heading.title);
        item->setData(0, Qt::UserRole, heading.anchor);
        if (heading.level == 2) chapter = item;
    }
    m_pContents->expandAll();
}

// From the cursor on, and once round from the beginning.
void CGuideWindow::FindNext()
{
    const QString text = m_pSearch->text().trimmed();
    if (text.isEmpty()) return;
    if (!m_pBrowser->find(text)) {
        m_pBrowser->moveCursor(QTextCursor::Start);
        if (!m_pBrowser->find(text)) {
            m_pSearchResult->setText(QStringLiteral("找不到“%1”").arg(text));
            return;
        }
    }
    m_pSearchResult->clear();
}

void OpenGuideInFront()
{
    if (const int command = CurrentScreenCommand()) return OpenGuide(command);
    // Before the main window: the login and the first-run setup have sections of their own.
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<CLoginDlg*>(modal)) return OpenSection(QStringLiteral("login"));
    if (qobject_cast<CLockDlg*>(modal)) return OpenSection(QStringLiteral("lock"));
    if (qobject_cast<CSetupDlg*>(modal)) return OpenSection(QStringLiteral("first-run"));
    OpenGuide(0);
}

void OpenGuide(int command, const QString& file) { OpenSection(command ? GuideAnchor(command) : QString(), file); }

void OpenSection(const QString& anchor, const QString& file)
{
    if (!QFileInfo(file).isReadable()) {
        CUiHelper().ShowError(QStringLiteral("找不到使用说明：") + file);
        return;
    }
    // A window outside the modal screen would be blocked by it; over a screen
    // it stays above it and goes with it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = OpenScreenOf(CurrentScreenCommand());
    if (Window() && Window()->parentWidget() != owner) delete Window();
    if (!Window()) Window() = new CGuideWindow(owner);
    Window()->ShowSection(file, anchor);
    Window()->show();
    Window()->raise();
    Window()->activateWindow();
}

CGuideWindow* OpenGuideWindow() { return Window(); }

void InstallGuideKey(QApplication* application) { application->installEventFilter(new CGuideKeyFilter(application)); }
