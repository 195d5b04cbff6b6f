#include "controls/Picture.h"

#include "base/MessagePresenter.h"

#include <QFile>
#include <QPainter>

namespace {

void PictureError(const QString& text)
{
    PresentMessage(
        {QString::fromLatin1(CPicture::kErrorCaption), text.left(255), MessageIcon::Error, MessageButtons::Ok, IDOK});
}

}  // namespace

CPicture::~CPicture()
{
    if (IsLoaded()) FreePicture();
}

bool CPicture::LoadFromFile(const QString& path)
{
    if (IsLoaded()) FreePicture();

    bool result = false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();  // a read error gives fewer bytes, and a failed decode
        if (!data.isEmpty()) result = LoadFromBuffer(data.constData(), static_cast<int>(data.size()));
    } else {
        PictureError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        result = false;
    }

    if (IsLoaded()) {
        m_nWidth = m_picture.width();
        m_nHeight = m_picture.height();
    } else {
        // An empty or undecodable file also ends here, with both sizes 0 and the answer false.
        m_nWidth = m_nHeight = 0;
        result = false;
    }
    return result;
}

bool CPicture::LoadFromBuffer(const char* data, int size)
{
    if (!data || size <= 0) return false;
    // Decoding goes into a local image, so data that fails to decode leaves m_picture as it was.
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(data), size)) return false;  // not a picture: stays empty
    m_picture = std::move(image);
    return true;
}

bool CPicture::Draw(QPainter* painter, QRect rect) const
{
    if (!painter || !IsLoaded()) return false;
    painter->drawImage(rect, m_picture);
    return true;
}

void CPicture::FreePicture()
{
    m_picture = QImage();
    m_nHeight = 0;
    m_nWidth = 0;
}
