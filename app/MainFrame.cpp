#include "app/MainFrame.h"

#include "domain/records/LoginCheck.h"
#include "app/DeskLock.h"
#include "app/LoginDlg.h"
#include "base/AppGlobals.h"
#include "base/Settings.h"
#include "base/MessagePresenter.h"
#include "app/ScreenCommands.h"
#include "controls/QuorvanView.h"
#include "controls/SplashDlg.h"
#include "controls/TemplateDialog.h"
#include "app/MainMenu.h"
#include "domain/records/Roles.h"
#include "domain/records/PersonStore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

CMainFrame::CMainFrame(CDbConnection* connection, const CPicture* splashPicture, QWidget* parent)
    : QMainWindow(parent), m_pConnection(connection), m_pSplashPicture(splashPicture), m_pView(new CQuorvanView(this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    setCentralWidget(m_pView);
    CreateStatusBar();
    CreateMenu();
    CreateWindowMenu();
    CreateAccelerators();
    // Wide enough for the whole menu bar, so that no command hides behind its
    // overflow arrow.
    resize(qMax(800, menuBar()->sizeHint().width()), 600);
    const std::chrono::minutes lockAfter(ReadLockAfterMinutes(QString::fromUtf8(g_strIniFile)));
    m_pDeskLock = std::make_unique<CDeskLock>(lockAfter, [this] { LockDesk(); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnCreate()
{
    RunSplash();
    if (RunLogin() != IDOK) return false;
    if (m_pConnection) {
        // Ages grow with the days; the first login of a day finds them to update.
        UpdateChangedAges(*m_pConnection, QDate::currentDate());
    }
    UpdateMenuRights();
    if (m_pConnection) m_pDeskLock->Start();
    return true;
}

void CMainFrame::UpdateMenuRights()
{
    const std::optional<Role> role = m_pConnection ? SessionRole(*m_pConnection) : std::optional<Role>(Role::Admin);
    for (const auto& [command, action] : m_actions)
        action->setEnabled(!RoleGoverns(command) || (role && CommandAccess(*role, command) != Access::None));
}

void CMainFrame::OnLogout()
{
    // The next operator finds none of this one's screens open.
    // A screen that keeps changes not stored (its operator chose to) keeps the operator too.
    for (QWidget* screen : OpenScreenWindows())
        if (!screen->close()) return;
    const bool shown = isVisible();
    hide();
    if (RunLoginUnlocked() != IDOK) {
        EndProcess(0);
        return;
    }
    UpdateMenuRights();
    if (shown) show();
}

int CMainFrame::RunLoginUnlocked()
{
    m_pDeskLock->Stop();
    const int result = RunLogin();
    if (m_pConnection) m_pDeskLock->Start();
    return result;
}

void CMainFrame::LockDesk()
{
    if (m_locked || !m_pConnection) return;
    m_locked = true;
    m_pDeskLock->Stop();
    // An open menu would still take keys beside the lock.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    int result = IDOK;
    {
        const CLockCovers covers;
        CLockDlg lock(*m_pConnection, this);
        result = lock.DoModal();
    }
    m_locked = false;
    if (result == IDOK) {
        UpdateMenuRights();  // the role was read anew
        m_pDeskLock->Start();
        return;
    }
    // 注销 under an open box or dialog: each is answered as with Esc first, so that
    // none waits behind the login for an operator who has gone.
    QWidget* previous = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == previous) {
            modal->hide();
            continue;
        }
        previous = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    OnLogout();
}

void CMainFrame::RunSplash()
{
    CSplashDlg splash(m_pSplashPicture);
    splash.DoModal();
}

int CMainFrame::RunLogin()
{
    CLoginDlg login(m_pConnection);
    return login.DoModal();
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
    auto* message = new QLabel(ResourceString(AFX_IDS_IDLEMESSAGE), bar);
    message->setObjectName(QString::number(ID_SEPARATOR));
    // Stretch 1 gives the message the free width, which keeps the indicators at the right end. It
    // is pushed first, so StatusPane(0) is the message and 1 to 3 are the indicators in the order
    // of the loop.
    bar->addWidget(message, 1);
    m_statusPanes.push_back(message);
    for (int id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        auto* pane = new QLabel(ResourceString(id), bar);
        pane->setObjectName(QString::number(id));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // Measured from the initial text, so the pane does not shrink if its text is cleared
        // later.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 12);
        bar->addPermanentWidget(pane);
        m_statusPanes.push_back(pane);
    }
}

QLabel* CMainFrame::StatusPane(int index) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return index >= 0 && static_cast<size_t>(index) < m_statusPanes.size() ? m_statusPanes[static_cast<size_t>(index)]
                                                                           : nullptr;
}

void CMainFrame::BindCommand(QAction* action, int command)
{
    action->setData(command);
    // The number is captured by value because the lambda runs long after this call has returned.
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
}

void CMainFrame::CreateMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QString::number(IDR_MAINFRAME));
    for (const MenuPopup& popup : MainMenu()) {
        if (popup.items.empty()) {
            // An item standing on the bar itself.
            QAction* action = bar->addAction(QString::fromUtf8(popup.title));
            BindCommand(action, popup.command);
            m_actions[popup.command] = action;
            continue;
        }
        QMenu* menu = bar->addMenu(QString::fromUtf8(popup.title));
        for (const MenuCommand& item : popup.items) {
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            BindCommand(action, item.command);
            m_actions[item.command] = action;
            // Inside a modal screen the key reaches InstallGuideKey's filter instead.
            if (item.command == ID_HELP) action->setShortcut(QKeySequence(Qt::Key_F1));
        }
    }
}

void CMainFrame::CreateWindowMenu()
{
    // Before 帮助, as windows menus stand.
    m_pWindowMenu = new QMenu(QStringLiteral("窗口(&W)"), this);
    QAction* before = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(CommandAction(ID_APP_ABOUT))) before = a;
    menuBar()->insertMenu(before, m_pWindowMenu);
    connect(m_pWindowMenu, &QMenu::aboutToShow, this, &CMainFrame::FillWindowMenu);
}

void CMainFrame::FillWindowMenu()
{
    m_pWindowMenu->clear();
    const std::vector<QWidget*> windows = OpenScreenWindows();
    if (windows.empty()) m_pWindowMenu->addAction(QStringLiteral("没有打开的窗口"))->setEnabled(false);
    for (QWidget* w : windows) {
        QAction* action = m_pWindowMenu->addAction(w->windowTitle());
        connect(action, &QAction::triggered, w, [w] {
            if (w->isMinimized()) w->showNormal();
            w->raise();
            w->activateWindow();
        });
    }
}

void CMainFrame::CreateAccelerators()
{
    // The standard editing keys of the table; only New and Open have a handler,
    // on the application object, and nothing visible happens.
    std::map<int, QAction*> accelerators;
    for (const Accelerator& a : MainAccelerators()) {
        // A new command starts with a null entry, and the reference stores the action made for it.
        // Two rows with the same command thus give one action with the keys of both.
        QAction*& action = accelerators[a.command];
        if (!action) {
            action = new QAction(this);
            action->setShortcutContext(Qt::WindowShortcut);
            // A shortcut works only once its action has been added to a widget.
            addAction(action);
            BindCommand(action, a.command);
            if (!m_actions.count(a.command)) m_actions[a.command] = action;
        }
        QList<QKeySequence> keys = action->shortcuts();
        keys << a.keys;
        action->setShortcuts(keys);
    }
}

QAction* CMainFrame::CommandAction(int command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::OnCommand(int command)
{
    switch (command) {
    case ID_SYS_EXIT: OnSysExit(); return;
    case ID_SYS_LOGOUT: OnLogout(); return;
    case ID_APP_ABOUT:
    case ID_HELP:
    case ID_FILE_NEW:
    case ID_FILE_OPEN: emit applicationCommand(command); return;
    default:
        if (!OperatorStillLoggedIn()) return;
        RunScreen(command, m_pConnection, this);
        UpdateMenuRights();  // the role was read anew
        return;
    }
}

bool CMainFrame::OperatorStillLoggedIn()
{
    if (!m_pConnection || OperatorStillExists(*m_pConnection) != false) return true;
    m_ui.ShowWarning(QStringLiteral("当前操作员已不存在，请重新登录！"));
    return RunLoginUnlocked() == IDOK;
}

void CMainFrame::OnSysExit()
{
    if (m_ui.AskOkCancel(QStringLiteral("你确认要退出本系统吗？")) != IDOK) return;
    // The screens close first, so that one with changes not stored may ask about them.
    for (QWidget* screen : OpenScreenWindows())
        if (!screen->close()) return;
    EndProcess(0);
}

// exit only tells the event loop to stop with this code and then returns; before the loop runs it
// has no effect.
void CMainFrame::EndProcess(int exitCode) { QCoreApplication::exit(exitCode); }
