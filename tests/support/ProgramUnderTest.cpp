// quorvan-under-test: the program's own application object, with what tests
// need to run it from outside.
//
//   --message-log FILE    no box is shown: each box's text is appended to FILE
//                         as one line and answered with its default button
//   --screenshot-dir DIR  every window is photographed into DIR as a PNG
//                         shortly after it appears
//   --log-in NAME:PASSWORD  the splash window is closed at once and the login
//                         is filled in and confirmed
//   --try-log-in NAME:PASSWORD  the same, but through the dialog's 确定 and its
//                         checks; a refused login is then cancelled (the program ends)
//   --open COMMAND        once the main window is up, the menu command runs
//   --set-up ANSWER       the first-run setup is answered: "cancel",
//                         "empty:NAME:PASSWORD", "demo:NAME:PASSWORD" or
//                         "server:HOST:PORT:DATABASE:USER:PASSWORD"
//
// The program's own options (--user, --workdir DIR) follow.
//
// Built for the tests only; never installed nor put into the run folder.

#include "base/CommandLine.h"
#include "controls/GuiMessagePresenter.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/QuorvanApp.h"
#include "app/SetupDlg.h"
#include "controls/SplashDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace {

struct Options
{
    QString messageLog, screenshotDir, logIn, setUp;
    bool throughOk = false;  // --try-log-in
    int command = 0;
};

// Takes the options out of argv, leaving the rest to the toolkit.
Options TakeOptions(int& argc, char** argv)
{
    Options options;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--message-log" && hasValue)
            options.messageLog = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--screenshot-dir" && hasValue)
            options.screenshotDir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--log-in" && hasValue)
            options.logIn = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--try-log-in" && hasValue)
            options.logIn = QString::fromLocal8Bit(argv[++i]), options.throughOk = true;
        else if (arg == "--set-up" && hasValue)
            options.setUp = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--open" && hasValue)
            options.command = QByteArray(argv[++i]).toInt();
        else
            rest.push_back(argv[i]);
    }
    argc = int(rest.size());
    for (int i = 0; i < argc; ++i) argv[i] = rest[size_t(i)];
    argv[argc] = nullptr;
    return options;
}

MessagePresenter BoxLogger(const QString& path)
{
    return [path](const MessageRequest& request) {
        QFile log(path);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QString line = request.text;
            line.replace(u'\n', u' ').replace(u'\r', u' ');
            log.write(line.toUtf8() + '\n');
        }
        return request.defaultButton;
    };
}

// Photographs each window shortly after it is shown.
class ScreenshotTaker : public QObject
{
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

// Plays the operator: past the splash window and the login, then one menu command.
class Operator : public QObject
{
public:
    Operator(const Options& options, QObject* parent) : QObject(parent), m_options(options) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show) return false;
        QPointer<QObject> target(watched);
        if (!m_options.setUp.isEmpty() && qobject_cast<CSetupDlg*>(watched)) {
            QTimer::singleShot(0, this, [this, target] {
                if (auto* setup = qobject_cast<CSetupDlg*>(target)) SetUp(setup);
            });
        } else if (!m_options.logIn.isEmpty() && qobject_cast<CSplashDlg*>(watched)) {
            QTimer::singleShot(0, this, [target] {
                if (auto* splash = qobject_cast<CSplashDlg*>(target)) static_cast<QDialog*>(splash)->done(0);
            });
        } else if (!m_options.logIn.isEmpty() && qobject_cast<CLoginDlg*>(watched)) {
            QTimer::singleShot(0, this, [this, target] {
                if (auto* login = qobject_cast<CLoginDlg*>(target)) LogIn(login);
            });
        } else if (m_options.command && !m_opened && qobject_cast<CMainFrame*>(watched)) {
            m_opened = true;
            QTimer::singleShot(0, this, [this, target] {
                if (auto* frame = qobject_cast<CMainFrame*>(target)) frame->OnCommand(m_options.command);
            });
        }
        return false;
    }

private:
    void SetUp(CSetupDlg* setup)
    {
        const QStringList parts = m_options.setUp.split(u':');
        if (parts.value(0) == u"cancel") {
            setup->CancelButton()->click();
            return;
        }
        if (parts.value(0) == u"server") {
            setup->ChoiceButton(CSetupDlg::Choice::Server)->setChecked(true);
            QLineEdit* entries[] = {setup->HostEdit(), setup->PortEdit(), setup->DatabaseEdit(), setup->UserNameEdit(),
                                    setup->ServerPasswordEdit()};
            for (int i = 0; i < 5; ++i) entries[i]->setText(parts.value(i + 1));
        } else {
            setup
                ->ChoiceButton(parts.value(0) == u"demo" ? CSetupDlg::Choice::DemoDatabase
                                                         : CSetupDlg::Choice::EmptyDatabase)
                ->setChecked(true);
            setup->OperatorNameEdit()->setText(parts.value(1));
            setup->PasswordEdit()->setText(parts.value(2));
            setup->PasswordAgainEdit()->setText(parts.value(2));
        }
        setup->OkButton()->click();
    }

    void LogIn(CLoginDlg* login)
    {
        // The user name and the password are the dialog's two entries, in tab order.
        std::vector<QLineEdit*> entries;
        for (QWidget* control : login->Controls())
            if (auto* edit = qobject_cast<QLineEdit*>(control)) entries.push_back(edit);
        if (entries.size() < 2) return;
        const qsizetype colon = m_options.logIn.indexOf(u':');
        entries[0]->setText(m_options.logIn.left(colon));
        entries[1]->setText(colon < 0 ? QString() : m_options.logIn.mid(colon + 1));
        if (!m_options.throughOk) {
            login->accept();
            return;
        }
        if (auto* ok = login->Control<QAbstractButton>(IDOK)) ok->click();
        if (login->isVisible()) login->reject();
    }

    Options m_options;
    bool m_opened = false;
};

class CQuorvanAppUnderTest : public CQuorvanApp
{
public:
    CQuorvanAppUnderTest(int& argc, char** argv, const Options& options, const QString& workFolder)
        : CQuorvanApp(argc, argv,
                      options.messageLog.isEmpty() ? MessagePresenter(ShowMessageBox) : BoxLogger(options.messageLog),
                      workFolder)
    {
        if (!options.screenshotDir.isEmpty())
            qApp->installEventFilter(new ScreenshotTaker(options.screenshotDir, qApp));
        if (!options.logIn.isEmpty() || options.command || !options.setUp.isEmpty())
            qApp->installEventFilter(new Operator(options, qApp));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const Options options = TakeOptions(argc, argv);
    QString workFolder;
    if (const auto exitCode = TakeProgramOptions(argc, argv, workFolder)) return *exitCode;
    CQuorvanAppUnderTest app(argc, argv, options, workFolder);
    return app.Run();
}
