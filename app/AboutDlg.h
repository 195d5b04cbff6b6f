#pragma once
#include "controls/TemplateDialog.h"

#include <QString>

// The About box (template 100): program name and version, closed by its button.
class CAboutDlg : public CTemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTextControl = 1002;

    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    QString m_strText;
};
