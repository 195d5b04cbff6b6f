#pragma once
#include <QComboBox>

// The picker of every dialog: a drop-down list whose entries keep several column
// texts; column 0 holds a hidden key, the list column the shown text.
class CMultiColumnCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CMultiColumnCombo(QWidget* parent = nullptr);
};
