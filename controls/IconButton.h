#pragma once
#include <QColor>
#include <QIcon>
#include <QPushButton>

#include <cstdint>

// The push button of every dialog: flat face, a 32 x 32 icon left of the caption,
// a one-pixel raised edge while the mouse is over it and a sunken one while
// pressed. Clicks, the default button and the keyboard stay those of QPushButton.
class CIconButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CIconButton(QWidget* parent = nullptr);
    explicit CIconButton(const QString& text, QWidget* parent = nullptr);

    // Icons by resource id: iconIn when hot or pressed, iconOut otherwise
    // (0 means the same icon in every state; only its low 16 bits count).
    // The size is what the layout reserves. False when the hot icon is unknown.
    bool SetButtonIcons(int iconIn, int iconOut, std::uint8_t width, std::uint8_t height);

    bool IsHot() const { return m_bHot; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetHot(bool hot);

    bool m_bHot = false;
    QIcon m_hIconHot;
    QIcon m_hIconNormal;
    std::uint8_t m_nIconHeight = 0;
    std::uint8_t m_nIconWidth = 0;
    QColor m_crFace;
    QColor m_crText;
};
