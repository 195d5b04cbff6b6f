#include "controls/TemplateDialog.h"

#include "app/MessagePresenter.h"
#include "controls/DialogBuilder.h"
#include "controls/ListView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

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
    setFixedSize(DialogClientSize(t, font));

    m_controls = BuildDialogControls(t, this);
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

int CTemplateDialog::DoModal()
{
    return exec();
}

void CTemplateDialog::EndDialog(int result)
{
    done(result);
}

void CTemplateDialog::accept()
{
    OnOK();
}

void CTemplateDialog::reject()
{
    OnCancel();
}

bool CTemplateDialog::OnInitDialog()
{
    return true;
}

void CTemplateDialog::OnOK()
{
    EndDialog(IDOK);
}

void CTemplateDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CTemplateDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !m_bInitialized) {
        m_bInitialized = true;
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
    const bool plain = !event->modifiers() || (event->modifiers() & Qt::KeypadModifier && event->key() == Qt::Key_Enter);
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
