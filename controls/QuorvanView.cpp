#include "controls/QuorvanView.h"

#include "base/WorkFolder.h"

#include <QPainter>

CQuorvanView::CQuorvanView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CQuorvanView"));
    m_picture.LoadFromFile(PicturePath(QStringLiteral("bk.jpg")));
}

CQuorvanView::~CQuorvanView()
{
    if (m_picture.IsLoaded()) m_picture.FreePicture();
}

void CQuorvanView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnDraw(&painter);
}

void CQuorvanView::OnDraw(QPainter* painter) { m_picture.Draw(painter, rect()); }
