#pragma once
#include "controls/Picture.h"

#include <QWidget>

// The main window's client area: the background picture ./bk.jpg stretched
// over the whole view at every repaint.
class CQuorvanView : public QWidget
{
    Q_OBJECT
public:
    explicit CQuorvanView(QWidget* parent = nullptr);
    ~CQuorvanView() override;

    const CPicture& Background() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void OnDraw(QPainter* painter);

private:
    CPicture m_picture;
};
