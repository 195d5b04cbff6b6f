#pragma once
#include "app/MessagePresenter.h"
#include "app/UiHelper.h"
#include "controls/Picture.h"

#include <memory>

class CDbConnection;
class CMainFrame;
class QApplication;

// The program's one application object: the toolkit application, the shared
// database connection, the splash picture and the main window.
//
// Test seam: when QUORVAN_SCREENSHOT_DIR names a folder, every window is
// photographed into it as a PNG shortly after it appears.
class CQuorvanApp {
public:
    CQuorvanApp(int& argc, char** argv);
    CQuorvanApp(const CQuorvanApp&) = delete;
    CQuorvanApp& operator=(const CQuorvanApp&) = delete;
    virtual ~CQuorvanApp();

    // Start-up, the message loop and shutdown; the process's exit code.
    int Run();

    CDbConnection* Connection() const { return m_pConnection; }
    const CPicture& SplashPicture() const { return m_splashPicture; }
    CMainFrame* MainWindow() const { return m_pMainWnd.get(); }

    void OnAppAbout();

protected:
    // False when the program should end without a window.
    virtual bool InitInstance();
    virtual int ExitInstance();

private:
    void OnApplicationCommand(int command);

    std::unique_ptr<QApplication> m_pApplication;
    MessagePresenter m_previousPresenter;
    CDbConnection* m_pConnection = nullptr;
    CUiHelper m_ui;
    CPicture m_splashPicture;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};

// The application object; null while none exists.
CQuorvanApp* QuorvanApp();
