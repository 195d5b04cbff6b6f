#pragma once
#include "controls/UiHelper.h"

#include <QMainWindow>

#include <map>
#include <memory>

class CDbConnection;
class CDeskLock;
class CPicture;
class CQuorvanView;
class QAction;
class QLabel;
class QMenu;

// The main window: menu 128 with its accelerators, the status bar, and the
// background view in the client area. Its creation greets and admits the
// operator (splash window, then login); afterwards it only dispatches commands,
// each screen a window of its own, several open at once.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    CMainFrame(CDbConnection* connection, const CPicture* splashPicture, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Runs the splash window, then the login; false unless the login was confirmed.
    bool OnCreate();

    // Carries out a command of the menu or an accelerator.
    void OnCommand(int command);
    // The menu-bar or accelerator action of a command; null when there is none.
    QAction* CommandAction(int command) const;

    CQuorvanView* View() const { return m_pView; }
    QLabel* StatusPane(int index) const;
    // Enables the menu items that the operator's role (as last read) may use.
    void UpdateMenuRights();
    // "窗口": the open screens, each raised by its entry.
    QMenu* WindowMenu() const { return m_pWindowMenu; }
    void FillWindowMenu();

    // Locks the desk once the operator left it alone for [Security] LockAfterMinutes
    // (counted while an operator is logged in, not during a login).
    CDeskLock* DeskLock() const { return m_pDeskLock.get(); }
    // "已锁定" over every window until the password or 注销; the screens stay as they are.
    void LockDesk();

signals:
    // Commands that the application object handles (About, the guide, New, Open).
    void applicationCommand(int command);

protected:
    virtual void OnSysExit();
    // Ends the program with the exit code.
    virtual void EndProcess(int exitCode);
    virtual void RunSplash();
    virtual int RunLogin();
    // 注销: the window goes and the login comes back; cancelling it ends the program.
    virtual void OnLogout();
    // A command of an operator that a restore or another desk removed asks for a login first.
    bool OperatorStillLoggedIn();

private:
    void CreateStatusBar();
    void BindCommand(QAction* action, int command);
    void CreateMenu();
    void CreateAccelerators();
    void CreateWindowMenu();
    // The login, with the desk lock held off meanwhile.
    int RunLoginUnlocked();

    CDbConnection* m_pConnection;
    const CPicture* m_pSplashPicture;
    CQuorvanView* m_pView;
    std::vector<QLabel*> m_statusPanes;
    std::map<int, QAction*> m_actions;
    CUiHelper m_ui;
    QMenu* m_pWindowMenu = nullptr;
    std::unique_ptr<CDeskLock> m_pDeskLock;
    bool m_locked = false;
};
