#pragma once
#include "controls/TemplateDialog.h"
#include "controls/ControlIds.h"

#include <QString>

// The About box (template 100): program name and version, closed by its button.
class CAboutDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kTextControl = IDC_ABOUT_TEXT;

    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    QString m_strText;
};
