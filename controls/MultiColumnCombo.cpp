#include "controls/MultiColumnCombo.h"

CMultiColumnCombo::CMultiColumnCombo(QWidget* parent) : QComboBox(parent) {}
