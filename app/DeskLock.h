#pragma once
#include "base/IdleClock.h"
#include "controls/ControlIds.h"
#include "controls/TemplateDialog.h"
#include "controls/UiHelper.h"
#include "data/DbRecordset.h"
#include "domain/records/LoginThrottle.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class CDbConnection;

// Watches the operator's input in every window of the program and calls back
// once the idle clock is due. Stopped, it neither counts nor calls.
class CDeskLock : public QObject
{
    Q_OBJECT
public:
    CDeskLock(std::chrono::minutes limit, std::function<void()> onDue, QObject* parent = nullptr);
    ~CDeskLock() override;

    CIdleClock& Clock() { return m_clock; }
    // Starts (or restarts) the idle time from now.
    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    // Calls back when the clock is due, else waits on; the timer comes here.
    void CheckIdle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsInput(QEvent& event);
    void Arm();

    CIdleClock m_clock;
    std::function<void()> m_onDue;
    QTimer m_timer;
    bool m_running = false;
    QPointF m_lastMouse;
};

// "已锁定" (template 133): the logged-in operator's name and a password box.
// The password is checked as at the login (CLoginThrottle on the connection,
// its 登录失败 rows); DoModal gives IDOK once it was right, kLogout for 注销 and
// once the operator turned out to be removed ("当前操作员已不存在，请重新登录！").
// Esc does nothing.
class CLockDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kLogout = IDC_LOCK_LOGOUT;

    explicit CLockDlg(CDbConnection& connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}

private:
    CDbConnection& m_connection;
    CLoginThrottle m_throttle;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
};

// While it lives, every visible window of the program but those made later
// shows a plain cover over its whole content (menu bar included), so that
// nothing of the data behind the lock can be read; the windows themselves,
// and what was typed into them, stay as they are.
class CLockCovers
{
public:
    CLockCovers();
    ~CLockCovers();
    CLockCovers(const CLockCovers&) = delete;
    CLockCovers& operator=(const CLockCovers&) = delete;

private:
    std::vector<QPointer<QWidget>> m_covers;
};
