#include "controls/TemplateDialog.h"

#include "base/MessagePresenter.h"
#include "controls/DialogBuilder.h"
#include "controls/ListView.h"
#include "controls/WindowMemory.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace {

// The controls that take the room a screen grows by: lists, grids and charts.
bool Stretches(ControlKind kind)
{
    return kind == ControlKind::ListView || kind == ControlKind::Grid || kind == ControlKind::Chart;
}

}  // namespace

CTemplateDialog::CTemplateDialog(int templateId, QWidget* parent)
    : QDialog(parent), m_nTemplateId(templateId), m_pTemplate(FindDialogTemplate(templateId))
{
    if (!m_pTemplate) return;
    const DialogTemplate& t = *m_pTemplate;

    Qt::WindowFlags flags = Qt::Dialog;
    if ((t.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (t.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    setWindowFlags(flags);
    setWindowTitle(QString::fromUtf8(t.caption));

    const QFont font = DialogFont(t);
    setFont(font);
    m_templateSize = DialogClientSize(t, font);
    for (const ControlTemplate& c : t.controls)
        if (Stretches(c.kind)) m_bResizable = true;
    if (m_bResizable) {
        setWindowFlag(Qt::WindowMaximizeButtonHint, (t.style & WS_SYSMENU) != 0);
        setMinimumSize(m_templateSize);
        resize(m_templateSize);
    } else {
        setFixedSize(m_templateSize);
    }

    m_controls = BuildDialogControls(t, this);
    if (m_bResizable) PlanResizing();
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const int id = t.controls[i].id;
        if (id != -1) m_byId.emplace(id, m_controls[i]);
    }
    if (auto* ok = Control<QAbstractButton>(IDOK)) connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = Control<QAbstractButton>(IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
}

QWidget* CTemplateDialog::ControlWidget(int id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

int CTemplateDialog::DoModal() { return exec(); }

void CTemplateDialog::EndDialog(int result)
{
    if (isVisible()) RememberGeometry();
    done(result);
}

void CTemplateDialog::accept() { OnOK(); }

void CTemplateDialog::reject() { OnCancel(); }

bool CTemplateDialog::OnInitDialog() { return true; }

void CTemplateDialog::OnOK() { EndDialog(IDOK); }

void CTemplateDialog::OnCancel() { EndDialog(IDCANCEL); }

QString CTemplateDialog::MemoryKey() const { return QStringLiteral("screen%1").arg(m_nTemplateId); }

void CTemplateDialog::PlanResizing()
{
    const auto& controls = m_pTemplate->controls;
    int stretchBottom = 0;
    for (size_t i = 0; i < controls.size(); ++i)
        if (Stretches(controls[i].kind)) stretchBottom = std::max(stretchBottom, m_controls[i]->geometry().bottom());
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& c = controls[i];
        const QRect g = m_controls[i]->geometry();
        m_baseGeometry.push_back(g);
        Follow follow = Follow::Stays;
        if (Stretches(c.kind)) {
            // Of two side by side, the left one takes the extra width.
            follow = Follow::Grows;
            for (size_t j = 0; j < controls.size(); ++j) {
                const QRect o = m_controls[j]->geometry();
                const bool stretchy = Stretches(controls[j].kind);
                if (j != i && stretchy && o.right() < g.left() && o.top() <= g.bottom() && g.top() <= o.bottom())
                    follow = Follow::GrowsMovesRight;
            }
        } else if (g.top() > stretchBottom) {
            // A label of figures as wide as the screen widens with it.
            const bool figures =
                c.kind == ControlKind::StaticText && c.id != -1 && g.width() * 2 > m_templateSize.width();
            follow = figures ? Follow::WidensMovesDown : Follow::MovesDown;
        }
        m_follow.push_back(follow);
    }
}

void CTemplateDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_bResizable || m_baseGeometry.size() != m_controls.size()) return;
    const int dx = std::max(0, width() - m_templateSize.width());
    const int dy = std::max(0, height() - m_templateSize.height());
    for (size_t i = 0; i < m_controls.size(); ++i) {
        QRect g = m_baseGeometry[i];
        switch (m_follow[i]) {
        case Follow::Stays: continue;
        case Follow::MovesDown: g.translate(0, dy); break;
        case Follow::WidensMovesDown: g.translate(0, dy), g.setWidth(g.width() + dx); break;
        case Follow::Grows: g.setSize(g.size() + QSize(dx, dy)); break;
        case Follow::GrowsMovesRight: g.translate(dx, 0), g.setHeight(g.height() + dy); break;
        }
        m_controls[i]->setGeometry(g);
    }
}

void CTemplateDialog::RestoreGeometry()
{
    if (!m_bResizable) return;
    for (QWidget* w : m_controls)
        if (auto* list = qobject_cast<CListView*>(w))
            list->SetOperatorWidths(WindowMemory::ColumnWidths(MemoryKey(), w->property("controlId").toInt()));
    const std::optional<QRect> remembered = WindowMemory::Geometry(MemoryKey());
    if (!remembered) return;
    QScreen* screen = QGuiApplication::screenAt(remembered->center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect g = WindowMemory::ClampedTo(*remembered, available, minimumSize());
    resize(g.size());
    move(g.topLeft());
}

void CTemplateDialog::RememberGeometry()
{
    if (!m_bResizable || !m_bInitialized) return;
    WindowMemory::SetGeometry(MemoryKey(), QRect(pos(), size()));
    for (QWidget* w : m_controls)
        if (auto* list = qobject_cast<CListView*>(w))
            WindowMemory::SetColumnWidths(MemoryKey(), w->property("controlId").toInt(), list->OperatorWidths());
}

void CTemplateDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !m_bInitialized) {
        m_bInitialized = true;
        RestoreGeometry();
        if (OnInitDialog()) {
            for (QWidget* w : m_controls) {
                if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->isHidden()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
    }
    QDialog::showEvent(event);
}

bool CTemplateDialog::HasDefaultButton() const
{
    const auto buttons = findChildren<QPushButton*>();
    for (const QPushButton* b : buttons)
        if (b->isDefault() && b->isVisible()) return true;
    return false;
}

void CTemplateDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain =
        !event->modifiers() || (event->modifiers() & Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    // Enter with no default button still means OK, as for a dialog without buttons.
    if (enter && plain && m_bEnterMovesToNext && !qobject_cast<QAbstractButton*>(focusWidget())) {
        event->accept();
        focusNextChild();
        return;
    }
    if (enter && plain && !HasDefaultButton()) {
        event->accept();
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTemplateDialog::contextMenuEvent(QContextMenuEvent* event)
{
    for (QWidget* w : m_controls) {
        auto* list = qobject_cast<CListView*>(w);
        if (list && !list->isEnabled() && list->isVisible() && list->geometry().contains(event->pos())) {
            event->accept();
            list->ShowContextMenu(event->globalPos());
            return;
        }
    }
    QDialog::contextMenuEvent(event);
}
