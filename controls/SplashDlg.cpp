#include "controls/SplashDlg.h"

#include "controls/Picture.h"
#include "controls/DialogTemplates.h"

#include <QMouseEvent>
#include <QPainter>

CSplashDlg::CSplashDlg(const CPicture* picture, QWidget* parent)
    : CTemplateDialog(IDD_SPLASH, parent), m_pPicture(picture)
{
    setWindowFlag(Qt::FramelessWindowHint, true);
}

CSplashDlg::~CSplashDlg() { StopTimer(); }

bool CSplashDlg::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    m_nTimer = startTimer(kCloseAfterMs);
    return true;
}

void CSplashDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_pPicture) m_pPicture->Draw(&painter, rect());
}

void CSplashDlg::timerEvent(QTimerEvent* event)
{
    StopTimer();
    done(0);
    CTemplateDialog::timerEvent(event);
}

void CSplashDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) done(0);
    CTemplateDialog::mousePressEvent(event);
}

void CSplashDlg::done(int result)
{
    // The timer never outlives the window's time on screen.
    StopTimer();
    CTemplateDialog::done(result);
}

void CSplashDlg::StopTimer()
{
    if (m_nTimer != 0) killTimer(m_nTimer);
    // The zero makes a repeated call harmless: timerEvent stops the timer, then done does so
    // again.
    m_nTimer = 0;
}
