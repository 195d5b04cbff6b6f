#pragma once
#include "controls/TemplateDialog.h"

class CPicture;

// The borderless start-up window (template 131): paints the splash picture over
// its whole client area and closes after three seconds or at the first click.
// The picture belongs to the application object.
class CSplashDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kCloseAfterMs = 3000;

    explicit CSplashDlg(const CPicture* picture, QWidget* parent = nullptr);
    ~CSplashDlg() override;

    int TimerId() const { return m_nTimer; }

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void done(int result) override;

private:
    void StopTimer();

    const CPicture* m_pPicture;
    int m_nTimer = 0;
};
