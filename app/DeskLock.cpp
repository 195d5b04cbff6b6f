#include "app/DeskLock.h"

#include "base/PasswordHash.h"
#include "controls/IconButton.h"
#include "data/DbConnection.h"
#include "domain/records/LoginCheck.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

using namespace std::chrono_literals;

CDeskLock::CDeskLock(std::chrono::minutes limit, std::function<void()> onDue, QObject* parent)
    : QObject(parent), m_clock(limit), m_onDue(std::move(onDue))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CDeskLock::CheckIdle);
    qApp->installEventFilter(this);
}

CDeskLock::~CDeskLock()
{
    if (qApp) qApp->removeEventFilter(this);
}

void CDeskLock::Start()
{
    m_running = m_clock.Limit().count() > 0;
    m_clock.NoteInput();
    Arm();
}

void CDeskLock::Stop()
{
    m_running = false;
    m_timer.stop();
}

void CDeskLock::Arm()
{
    if (!m_running) return;
    // Input only moves the clock on; the timer wakes now and then to look, at the
    // latest a minute late (a system that slept counts as idle time).
    const std::chrono::milliseconds wait = std::clamp<std::chrono::milliseconds>(m_clock.Remaining(), 1s, 60s);
    m_timer.start(wait);
}

void CDeskLock::CheckIdle()
{
    if (!m_running) return;
    if (!m_clock.Due()) return Arm();
    Stop();
    if (m_onDue) m_onDue();
}

bool CDeskLock::IsInput(QEvent& event)
{
    if (IsOperatorInput(event)) return true;
    if (event.type() == QEvent::MouseMove && event.spontaneous()) {
        // The toolkit repeats a move where the pointer stands when windows come and go.
        const QPointF at = static_cast<QMouseEvent&>(event).globalPosition();
        if (at == m_lastMouse) return false;
        m_lastMouse = at;
        return true;
    }
    if (event.type() == QEvent::InputMethod) {
        const auto& typed = static_cast<QInputMethodEvent&>(event);
        return !typed.commitString().isEmpty() || !typed.preeditString().isEmpty();
    }
    return false;
}

bool CDeskLock::eventFilter(QObject* watched, QEvent* event)
{
    // One input reaches the filter once per widget it travels through: cheap either way.
    if (m_running && watched->isWidgetType() && IsInput(*event)) m_clock.NoteInput();
    return QObject::eventFilter(watched, event);
}

CLockDlg::CLockDlg(CDbConnection& connection, QWidget* parent)
    : CTemplateDialog(IDD_LOCK, parent), m_connection(connection), m_throttle(&connection)
{}

bool CLockDlg::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    m_recordset.SetConnection(&m_connection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);
    // The login's faces: 解锁 as its 确定, 注销 as its 取消.
    if (auto* unlock = Control<CIconButton>(IDOK)) unlock->SetButtonIcons(159, 0, 32, 32);
    if (auto* logout = Control<CIconButton>(IDC_LOCK_LOGOUT)) logout->SetButtonIcons(158, 0, 32, 32);
    if (auto* name = Control<QLabel>(IDC_LOCK_OPERATOR)) name->setText(m_connection.OperatorName());
    if (auto* logout = Control<QPushButton>(IDC_LOCK_LOGOUT))
        connect(logout, &QPushButton::clicked, this, [this] {
            CUiHelper::WipeEntry(Control<QLineEdit>(IDC_LOCK_PASSWORD));
            EndDialog(kLogout);
        });
    return true;
}

void CLockDlg::OnOK()
{
    auto* password = Control<QLineEdit>(IDC_LOCK_PASSWORD);
    QString typed = password ? password->text() : QString();
    const LoginAttempt attempt = AttemptUnlock(m_connection, m_recordset, m_throttle, typed);
    WipeText(typed);
    switch (attempt.outcome) {
    case LoginAttempt::Outcome::Admitted:
        CUiHelper::WipeEntry(password);
        EndDialog(IDOK);
        return;
    case LoginAttempt::Outcome::OperatorGone:
        CUiHelper::WipeEntry(password);
        m_ui.ShowWarning(QStringLiteral("当前操作员已不存在，请重新登录！"));
        EndDialog(kLogout);
        return;
    default: break;
    }
    // A fault of the database has been shown; the password is asked again on the reopened connection.
    if (const QString refusal = LoginRefusalText(attempt, m_connection.OperatorName()); !refusal.isEmpty())
        m_ui.ShowWarning(refusal);
    if (password) {
        password->setFocus(Qt::OtherFocusReason);
        password->selectAll();
    }
}

namespace {

// A plain face over the whole window, following its size.
class CLockCover : public QLabel
{
public:
    explicit CLockCover(QWidget* window) : QLabel(QStringLiteral("已锁定"), window)
    {
        setObjectName(QStringLiteral("lockCover"));
        // Dark, so that the lock dialog stands out from the windows it covers;
        // the word at the top, as the dialog comes over the middle.
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setContentsMargins(0, 24, 0, 0);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0x3a, 0x44, 0x50));
        colours.setColor(QPalette::WindowText, Qt::white);
        setPalette(colours);
        setAutoFillBackground(true);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QLabel::eventFilter(watched, event);
    }
};

}  // namespace

CLockCovers::CLockCovers()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            m_covers.emplace_back(new CLockCover(window));
    }
}

CLockCovers::~CLockCovers()
{
    for (const QPointer<QWidget>& cover : m_covers) delete cover.data();
}
