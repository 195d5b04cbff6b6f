#include "controls/IconButton.h"

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent) {}

bool CIconButton::SetButtonIcons(int, int, int, int) { return false; }
