/*
 * Paints a push button by hand from QPushButton's pressed and enabled states, a hot flag, two
 * icons and the caption. The mouse and focus handlers pass the event to QPushButton first and then
 * settle the hot flag through SetHot, which asks for a repaint only on a change. paintEvent reads
 * that state and draws face, edge, icon and caption over one another in this order.
 */
#include "controls/IconButton.h"

#include "controls/IconResources.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

CIconButton::CIconButton(QWidget* parent) : CIconButton(QString(), parent) {}

CIconButton::CIconButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // The colours are taken once and serve in every state.
    m_crFace = palette().color(QPalette::Button);
    m_crText = palette().color(QPalette::ButtonText);
    // Without tracking, Qt sends moves only while a mouse button is held; mouseMoveEvent needs the
    // others to make the button hot again after a drag or a lost focus has cooled it.
    setMouseTracking(true);
}

bool CIconButton::SetButtonIcons(int iconIn, int iconOut, std::uint8_t width, std::uint8_t height)
{
    m_hIconHot = LoadIconResource(static_cast<std::uint16_t>(iconIn));
    // 0x100A0 becomes 0xA0, icon 160; 0x10000 becomes 0, which picks the hot icon.
    const int normal = iconOut & 0xFFFF;
    m_hIconNormal = normal != 0 ? LoadIconResource(normal) : m_hIconHot;
    m_nIconWidth = width;
    m_nIconHeight = height;
    repaint();
    return !m_hIconHot.isNull();
}

QSize CIconButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, this->text());
    // A 32 x 32 icon and a 40 x 16 caption give 32 + 3 + 40 + 12 = 87 wide and max(38, 24) = 38
    // high.
    return QSize(m_nIconWidth + 3 + text.width() + 12, std::max<int>(m_nIconHeight + 6, text.height() + 8));
}

void CIconButton::SetHot(bool hot)
{
    if (m_bHot == hot) return;
    m_bHot = hot;
    update();
}

void CIconButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // With the left button held a button that is not hot stays so.
    if (!(event->buttons() & Qt::LeftButton)) SetHot(true);
}

void CIconButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    const bool inside = rect().contains(event->position().toPoint());
    if (!inside) {
        // During a drag Qt keeps sending moves from outside the widget, so the button cools here
        // without waiting for a leave event.
        SetHot(false);
    } else if (!(event->buttons() & Qt::LeftButton)) {
        SetHot(true);
    }
}

void CIconButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    SetHot(false);
}

void CIconButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    SetHot(false);
}

void CIconButton::paintEvent(QPaintEvent*)
{
    // Qt paints widgets into a back buffer, so the face never shows half drawn.
    QPainter p(this);
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    const QRect r = rect();
    // right and bottom lie one past the last pixel, unlike QRect::right(): a width of 80 gives 80
    // with the last column at 79, hence the - 1 in the lines below.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();

    p.fillRect(r, m_crFace);

    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    if (pressed || m_bHot) {
        const QColor topLeft = pressed ? shadow : highlight;
        const QColor bottomRight = pressed ? highlight : shadow;
        p.setPen(QPen(topLeft, 0));
        p.drawLine(left, bottom - 1, left, top);
        p.drawLine(left, top, right - 1, top);
        p.setPen(QPen(bottomRight, 0));
        p.drawLine(left, bottom - 1, right - 1, bottom - 1);
        p.drawLine(right - 1, bottom - 1, right - 1, top);
    }

    QRect textRect = r;
    if (!m_hIconHot.isNull()) {
        // The room is kept even when the normal icon is null and nothing is drawn in it.
        textRect.setLeft(left + m_nIconWidth + 3);
        QPoint iconAt(left + 3, top + (r.height() - m_nIconHeight) / 2);
        if (pressed) iconAt += QPoint(1, 1);
        const QIcon& icon = (m_bHot || pressed) ? m_hIconHot : m_hIconNormal;
        if (!icon.isNull()) {
            // Drawn at the icon's own size; the layout size only places it.
            const QList<QSize> sizes = icon.availableSizes();
            const QSize own = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
            p.drawPixmap(iconAt, icon.pixmap(own, disabled ? QIcon::Disabled : QIcon::Normal));
        }
    }

    const QString caption = text();
    if (!caption.isEmpty()) {
        if (pressed) textRect.translate(1, 1);
        p.setFont(font());
        const int flags = Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;
        const QSize size = fontMetrics().size(flags, caption);
        // Centred in what the icon leaves: in a button 100 wide with a 32 wide icon the room
        // starts at 35 and is 65 wide, so a 40 wide caption starts at 35 + 25 / 2 = 47.
        const QRect at(textRect.left() + (textRect.width() - size.width()) / 2,
                       textRect.top() + (textRect.height() - size.height()) / 2, size.width(), size.height());
        if (disabled) {
            // Embossed: a light copy one pixel down and right under the grey text.
            p.setPen(highlight);
            p.drawText(at.translated(1, 1), flags, caption);
            p.setPen(shadow);
        } else {
            p.setPen(m_crText);
        }
        p.drawText(at, flags, caption);
    }
}
