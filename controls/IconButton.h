#pragma once
#include <QPushButton>

// The push button of every dialog: flat face, a 32 x 32 icon left of the caption.
class CIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit CIconButton(QWidget* parent = nullptr);
    // Icons by resource id; iconOut 0 means the same icon in every state.
    bool SetButtonIcons(int iconIn, int iconOut, int width, int height);
};
