#pragma once
#include "base/MessagePresenter.h"
#include "controls/UiHelper.h"
#include "controls/Picture.h"

#include <QString>

#include <memory>

class CDbConnection;
class CMainFrame;
class CWarmOffice;
class QApplication;
class QSocketNotifier;

// The program's one application object: the toolkit application, the shared
// database connection, the office kept for the exports, the splash picture and
// the main window.
//
// SIGTERM, SIGINT and SIGHUP end the program cleanly on the GUI thread: the
// office goes with its profile, the database is closed, and no statement runs
// on the way out.
//
// With a working folder (--user, --workdir) the program works there; the first
// run in a folder without SysSet.ini shows the setup dialog before anything else.
class CQuorvanApp
{
public:
    // workFolder: absolute, or empty to work in the current directory.
    CQuorvanApp(int& argc, char** argv, const QString& workFolder = QString());
    CQuorvanApp(const CQuorvanApp&) = delete;
    CQuorvanApp& operator=(const CQuorvanApp&) = delete;
    virtual ~CQuorvanApp();

    // Start-up, the message loop and shutdown; the process's exit code.
    int Run();

    CDbConnection* Connection() const { return m_pConnection.get(); }
    // Null until the connection is up.
    CWarmOffice* WarmOffice() const { return m_pWarmOffice.get(); }
    const CPicture& SplashPicture() const { return m_splashPicture; }
    CMainFrame* MainWindow() const { return m_pMainWnd.get(); }

    void OnAppAbout();

protected:
    // For a program that answers its boxes itself: the presenter replaces the
    // real boxes from the start, before the splash picture is loaded.
    CQuorvanApp(int& argc, char** argv, MessagePresenter presenter, const QString& workFolder = QString());

    // False when the program should end without a window.
    virtual bool InitInstance();
    virtual int ExitInstance();

private:
    // False when the program should end: setup cancelled, folder not entered.
    bool EnterWorkFolder();
    void OnApplicationCommand(int command);
    void InstallTerminationSignals();
    void RemoveTerminationSignals();
    void OnTerminationSignal();

    std::unique_ptr<QApplication> m_pApplication;
    MessagePresenter m_previousPresenter;
    std::unique_ptr<CDbConnection> m_pConnection;
    CUiHelper m_ui;
    CPicture m_splashPicture;
    std::unique_ptr<CWarmOffice> m_pWarmOffice;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    int m_signalPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_pSignalNotifier;
};

// The application object; null while none exists.
CQuorvanApp* QuorvanApp();
