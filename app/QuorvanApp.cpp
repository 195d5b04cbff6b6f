#include "app/QuorvanApp.h"

#include "app/AboutDlg.h"
#include "base/AppGlobals.h"
#include "app/GuideWindow.h"
#include "controls/GuiMessagePresenter.h"
#include "app/MainFrame.h"
#include "base/Settings.h"
#include "app/SetupDlg.h"
#include "base/WorkFolder.h"
#include "controls/DialogBuilder.h"
#include "controls/IconResources.h"
#include "data/DbConnection.h"
#include "domain/operations/Migrations.h"
#include "domain/operations/ServerGrants.h"
#include "office/WarmOffice.h"
#include "domain/operations/DatabaseSetup.h"
#include "domain/records/Schema.h"
#include "app/MainMenu.h"
#include "screens/records/PersonDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

namespace {

CQuorvanApp* g_pApp = nullptr;

// The write end of the self-pipe that carries a termination signal to the GUI thread.
int g_signalWriteFd = -1;
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previousActions[std::size(kTerminationSignals)];

extern "C" void OnTerminationSignalCaught(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_signalWriteFd >= 0 && ::write(g_signalWriteFd, &byte, 1) < 0) {
        // A full pipe already holds a signal: nothing is lost.
    }
    errno = savedErrno;
}

}  // namespace

CQuorvanApp* QuorvanApp() { return g_pApp; }

CQuorvanApp::CQuorvanApp(int& argc, char** argv, const QString& workFolder)
    : CQuorvanApp(argc, argv, ShowMessageBox, workFolder)
{}

CQuorvanApp::CQuorvanApp(int& argc, char** argv, MessagePresenter presenter, const QString& workFolder)
    : m_pApplication(std::make_unique<QApplication>(argc, argv))
{
    SetWorkFolder(workFolder);
    g_pApp = this;
    QApplication::setApplicationName(QString::fromUtf8(g_strAppName));
    // The dock matches the windows to the menu entry (and Wayland names them so).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvan.Quorvan"));
    m_previousPresenter = SetMessagePresenter(std::move(presenter));
    EnsureDialogFontSubstitutions();
    // The toolkit's own dialogs (file, print, preview) in Chinese where the translation is installed.
    auto* toolkitTexts = new QTranslator(m_pApplication.get());
    if (toolkitTexts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(toolkitTexts);
    else
        delete toolkitTexts;
    InstallTerminationSignals();
    InstallGuideKey(m_pApplication.get());
    // Every window carries the program icon, the splash window first.
    QApplication::setWindowIcon(ProgramIcon());

    // Without settings the boxes that follow say nothing of the data folder options.
    if (workFolder.isEmpty() && !QFileInfo::exists(QString::fromUtf8(g_strIniFile))) {
        const QByteArray line = QStringLiteral("no SysSet.ini in %1: start with --user or --workdir DIR\n")
                                    .arg(QDir::currentPath())
                                    .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    // Loaded here, before any window, as the splash window only paints it.
    m_splashPicture.LoadFromFile(PicturePath(QStringLiteral("st.jpg")));
}

CQuorvanApp::~CQuorvanApp()
{
    // The windows go before the connection they use.
    m_pMainWnd.reset();
    m_pWarmOffice.reset();
    m_pConnection.reset();
    RemoveTerminationSignals();
    SetMessagePresenter(m_previousPresenter);
    m_pApplication.reset();
    if (g_pApp == this) g_pApp = nullptr;
}

bool CQuorvanApp::EnterWorkFolder()
{
    const QString folder = WorkFolder();
    if (folder.isEmpty()) return true;
    if (!QFileInfo::exists(QDir(folder).absoluteFilePath(QString::fromUtf8(g_strIniFile)))) {
        // The first run here: nothing before the setup, and nothing made when it is cancelled.
        if (QFileInfo(folder).isDir()) QDir::setCurrent(folder);
        CSetupDlg setup(folder);
        if (setup.DoModal() != IDOK) return false;
    }
    if (QDir::setCurrent(folder)) return true;
    m_ui.ShowError(QStringLiteral("数据库连接失败!"));
    return false;
}

bool CQuorvanApp::InitInstance()
{
    if (!EnterWorkFolder()) return false;
    m_pConnection = std::make_unique<CDbConnection>();
    const ServerSettings settings = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    RemoveDeadLeftoversOf(settings);
    if (!OpenSettingsConnection(*m_pConnection, settings)) {
        m_ui.ShowError(QStringLiteral("数据库连接失败!"));
        return false;
    }
    // Another database system behind ODBC is only a migration's source.
    if (!IsSupportedDbms(*m_pConnection)) {
        m_ui.ShowError(
            QStringLiteral("本程序不能在%1数据库上运行，请先用 quorvan-admin migrate 迁移到 PostgreSQL 或 SQLite。")
                .arg(m_pConnection->DbmsName()));
        return false;
    }
    // An older database is brought up to date before anything reads it; a newer one is refused.
    // An account that may only work on rows leaves an upgrade to the owner's (quorvan-admin upgrade).
    const UpgradeResult upgrade = UpgradeDatabase(*m_pConnection);
    if (const QString problem = UpgradeMessage(upgrade); !problem.isEmpty()) {
        m_ui.ShowError(problem);
        return false;
    }
    // A desk of the owner's account that made new tables gives the desks' role its rights on them.
    if (upgrade.status == UpgradeResult::Upgraded && !settings.deskRole.isEmpty())
        GrantDeskRole(*m_pConnection, settings.deskRole);
    // An older database gains the integer guards; failing that, the next start retries.
    AddMissingInt32Guards(*m_pConnection);

    m_pMainWnd = std::make_unique<CMainFrame>(m_pConnection.get(), &m_splashPicture);
    // A password that others may read is told where the operator looks, not in a box.
    if (!settings.warning.isEmpty()) m_pMainWnd->StatusPane(0)->setText(settings.warning);
    QObject::connect(m_pMainWnd.get(), &CMainFrame::applicationCommand, m_pMainWnd.get(),
                     [this](int command) { OnApplicationCommand(command); });
    if (!m_pMainWnd->OnCreate()) return false;
    // Started by the first query screen.
    m_pWarmOffice = std::make_unique<CWarmOffice>();

    m_pMainWnd->setWindowTitle(MainWindowCaption());
    m_pMainWnd->show();
    m_pMainWnd->activateWindow();
    // What is due comes over the main window, once it is there.
    QTimer::singleShot(0, m_pMainWnd.get(), [this] { ShowRemindersAfterLogin(*m_pConnection, m_pMainWnd.get()); });
    return true;
}

int CQuorvanApp::ExitInstance()
{
    m_pWarmOffice.reset();  // ends the office and removes its profile
    m_pConnection.reset();
    return 0;
}

int CQuorvanApp::Run()
{
    if (!InitInstance()) return 0;
    const int exitCode = QApplication::exec();
    ExitInstance();
    return exitCode;
}

void CQuorvanApp::InstallTerminationSignals()
{
    if (g_signalWriteFd >= 0 || ::pipe2(m_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_signalWriteFd = m_signalPipe[1];
    m_pSignalNotifier = std::make_unique<QSocketNotifier>(m_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_pSignalNotifier.get(), &QSocketNotifier::activated, m_pSignalNotifier.get(),
                     [this] { OnTerminationSignal(); });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignalCaught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kTerminationSignals); ++i)
        ::sigaction(kTerminationSignals[i], &action, &g_previousActions[i]);
}

void CQuorvanApp::RemoveTerminationSignals()
{
    if (m_signalPipe[1] < 0) return;
    for (size_t i = 0; i < std::size(kTerminationSignals); ++i)
        ::sigaction(kTerminationSignals[i], &g_previousActions[i], nullptr);
    g_signalWriteFd = -1;
    m_pSignalNotifier.reset();
    ::close(m_signalPipe[0]);
    ::close(m_signalPipe[1]);
    m_signalPipe[0] = m_signalPipe[1] = -1;
}

void CQuorvanApp::OnTerminationSignal()
{
    // Ending the office processes events: this must not run twice.
    m_pSignalNotifier->setEnabled(false);
    unsigned char byte = 0;
    const int signalNumber = ::read(m_signalPipe[0], &byte, 1) == 1 && byte ? byte : SIGTERM;
    if (m_pWarmOffice) m_pWarmOffice->End();
    m_pConnection.reset();  // closes the database; nothing runs on it any more
    // Leave at once: unwinding would return into whatever screen or box is open.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

void CQuorvanApp::OnApplicationCommand(int command)
{
    // New and Open renew an empty document: nothing to show.
    if (command == ID_APP_ABOUT) OnAppAbout();
    if (command == ID_HELP) OpenGuide(0);
}

void CQuorvanApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
