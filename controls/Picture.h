#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// A JPEG (or other) picture read from a file and painted stretched into a
// rectangle. Load errors that the operator should see come as one error box
// with the caption "CPicture Error"; a picture that does not decode leaves the
// object empty without a message.
class CPicture
{
public:
    CPicture() = default;
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;
    virtual ~CPicture();

    // Always starts empty; true when a picture was decoded.
    bool LoadFromFile(const QString& path);
    bool LoadFromBuffer(const char* data, int size);
    // The whole picture, stretched to fill the rectangle; false when there is
    // no painter or no picture.
    bool Draw(QPainter* painter, QRect rect) const;
    void FreePicture();

    bool IsLoaded() const { return !m_picture.isNull(); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    static constexpr char kErrorCaption[] = "CPicture Error";

private:
    QImage m_picture;
    int m_nHeight = 0;
    int m_nWidth = 0;
};
