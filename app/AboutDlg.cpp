#include "app/AboutDlg.h"

#include "base/AppGlobals.h"
#include "base/MessagePresenter.h"
#include "controls/IconButton.h"
#include "controls/DialogTemplates.h"

#include <QLabel>

CAboutDlg::CAboutDlg(QWidget* parent) : CTemplateDialog(IDD_ABOUTBOX, parent), m_strText(QStringLiteral("人事管理系统"))
{}

bool CAboutDlg::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    if (auto* text = Control<QLabel>(kTextControl)) text->setText(m_strText);
    setWindowTitle(QStringLiteral("关于") + QString::fromUtf8(g_strAppTitle));
    if (auto* ok = Control<CIconButton>(IDOK)) ok->SetButtonIcons(159, 0, 32, 32);
    return true;
}
