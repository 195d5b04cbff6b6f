#include "app/QuorvanApp.h"

#include "app/AboutDlg.h"
#include "app/AppGlobals.h"
#include "app/GuiMessagePresenter.h"
#include "app/MainFrame.h"
#include "app/Settings.h"
#include "controls/DialogBuilder.h"
#include "data/DbConnection.h"
#include "operations/Migrations.h"
#include "records/Schema.h"
#include "res/MainMenu.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

CQuorvanApp* g_pApp = nullptr;

// Photographs each window shortly after it is shown (see the header).
class ScreenshotTaker : public QObject {
public:
    ScreenshotTaker(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
    {
        QDir().mkpath(m_folder);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow()) {
            QPointer<QWidget> target(widget);
            QTimer::singleShot(700, this, [this, target] {
                if (target && target->isVisible()) Take(target);
            });
        }
        return false;
    }

private:
    void Take(QWidget* widget)
    {
        QPixmap shot;
        QScreen* screen = widget->screen();
        if (screen && QGuiApplication::platformName() != u"offscreen") shot = screen->grabWindow(0);
        if (shot.isNull()) shot = widget->grab();
        QString name = widget->windowTitle().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                       : widget->windowTitle().trimmed();
        name.replace(u'/', u'_');
        shot.save(QStringLiteral("%1/%2-%3.png").arg(m_folder).arg(++m_count, 2, 10, QChar(u'0')).arg(name));
    }

    QString m_folder;
    int m_count = 0;
};

}  // namespace

CQuorvanApp* QuorvanApp() { return g_pApp; }

CQuorvanApp::CQuorvanApp(int& argc, char** argv) : m_pApplication(std::make_unique<QApplication>(argc, argv))
{
    g_pApp = this;
    QApplication::setApplicationName(QString::fromUtf8(g_strAppName));
    m_previousPresenter = InstallGuiMessagePresenter();
    EnsureDialogFontSubstitutions();

    const QString shots = qEnvironmentVariable("QUORVAN_SCREENSHOT_DIR");
    if (!shots.isEmpty()) m_pApplication->installEventFilter(new ScreenshotTaker(shots, m_pApplication.get()));

    // Loaded here, before any window, as the splash window only paints it.
    m_splashPicture.LoadFromFile(QStringLiteral("./st.jpg"));
}

CQuorvanApp::~CQuorvanApp()
{
    ExitInstance();
    m_pMainWnd.reset();
    SetMessagePresenter(m_previousPresenter);
    m_pApplication.reset();
    if (g_pApp == this) g_pApp = nullptr;
}

bool CQuorvanApp::InitInstance()
{
    m_pConnection = new CDbConnection;
    const ServerSettings settings = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    if (!m_pConnection->Connect(settings.host, settings.database, settings.userName, settings.password, -1,
                                settings.provider)) {
        m_ui.ShowError(QStringLiteral("数据库连接失败!"));
        return false;
    }
    // An older database is brought up to date before anything reads it; a newer one is refused.
    if (const QString problem = UpgradeMessage(UpgradeDatabase(*m_pConnection)); !problem.isEmpty()) {
        m_ui.ShowError(problem);
        return false;
    }
    // An older database gains the integer guards; failing that, the next start retries.
    AddMissingInt32Guards(*m_pConnection);

    m_pMainWnd = std::make_unique<CMainFrame>(m_pConnection, &m_splashPicture);
    QObject::connect(m_pMainWnd.get(), &CMainFrame::applicationCommand, m_pMainWnd.get(),
                     [this](int command) { OnApplicationCommand(command); });
    if (!m_pMainWnd->OnCreate()) return false;

    m_pMainWnd->setWindowTitle(MainWindowCaption());
    m_pMainWnd->show();
    m_pMainWnd->activateWindow();
    return true;
}

int CQuorvanApp::ExitInstance()
{
    if (m_pConnection) {
        delete m_pConnection;
        m_pConnection = nullptr;
    }
    return 0;
}

int CQuorvanApp::Run()
{
    if (!InitInstance()) return 0;
    return QApplication::exec();
}

void CQuorvanApp::OnApplicationCommand(int command)
{
    // New and Open renew an empty document: nothing to show.
    if (command == ID_APP_ABOUT) OnAppAbout();
}

void CQuorvanApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
