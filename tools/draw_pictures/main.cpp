// Draws the splash picture st.jpg and the main window background bk.jpg.
// Run at development time:  quorvan-draw-pictures <source>/res/pictures
// The JPEGs are committed; the build copies them into the run folder.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// The splash window's size: its 422 x 292 dialog units at 6 x 12 base units.
constexpr int kSplashWidth = 633;
// A dialog unit is a quarter of the base width and an eighth of the base height, so 422 * 6 / 4 =
// 633 and 292 * 12 / 8 = 438.
constexpr int kSplashHeight = 438;
constexpr int kBackgroundWidth = 1280;
constexpr int kBackgroundHeight = 800;

// Soft light bands sweeping across the picture.
void DrawWaves(QPainter& p, int w, int h, int count, int alpha)
{
    for (int i = 0; i < count; ++i) {
        // Each later band starts 9% of the height lower and swings wider. With four bands the last
        // has its base at 0.82 h; a sixth would start at the bottom edge.
        const qreal base = h * (0.55 + 0.09 * i);
        const qreal amp = h * (0.06 + 0.02 * i);
        QPainterPath wave;
        wave.moveTo(0, base);
        wave.cubicTo(w * 0.3, base - amp * 2, w * 0.6, base + amp * 1.5, w, base - amp);
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        // The fade starts level with the upper control point, which the curve cannot rise above,
        // and reaches zero at the bottom edge.
        QLinearGradient g(0, base - amp * 2, 0, h);
        g.setColorAt(0, QColor(255, 255, 255, alpha));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(wave, g);
    }
}

// A row of stylised people, the staff the program keeps.
void DrawPeople(QPainter& p, qreal left, qreal baseline, qreal scale, const QColor& colour)
{
    // The pen and brush set here stay on the painter after the call, so callers must set a pen
    // again before drawing lines or text.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // One factor per figure; the loop bound must match this count.
    const qreal heights[] = {1.0, 0.92, 1.08, 0.95, 1.02};
    for (int i = 0; i < 5; ++i) {
        const qreal s = scale * heights[i];
        // Spacing uses the plain scale, not the figure's own, so the row stays even. Bodies are at
        // most about 1.04 scale wide against a step of 1.15, so they never overlap.
        const qreal cx = left + i * scale * 1.15;
        p.drawEllipse(QPointF(cx, baseline - s * 1.55), s * 0.28, s * 0.28);
        QPainterPath body;
        body.moveTo(cx - s * 0.48, baseline);
        // The curve peaks at three quarters of its control height, 0.9 s, while the head's lower
        // edge is at 1.27 s, which leaves a gap for the neck.
        body.cubicTo(cx - s * 0.48, baseline - s * 1.2, cx + s * 0.48, baseline - s * 1.2, cx + s * 0.48, baseline);
        body.closeSubpath();
        p.drawPath(body);
    }
}

// Paints back to front: sky, glow, circles, waves, people, then text, so later translucent layers
// tint the earlier ones.
QImage DrawSplash()
{
    QImage image(kSplashWidth, kSplashHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = kSplashWidth, h = kSplashHeight;

    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(18, 52, 120));
    sky.setColorAt(0.55, QColor(35, 100, 180));
    sky.setColorAt(1, QColor(80, 160, 215));
    // A new QImage has undefined pixels; this opaque fill gives each one a value before anything
    // is blended over it.
    p.fillRect(image.rect(), sky);

    QRadialGradient glow(QPointF(w * 0.78, h * 0.22), w * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 90));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    // Past its radius the gradient keeps its last, fully transparent stop, so filling the whole
    // picture changes only the glow's circle.
    p.fillRect(image.rect(), glow);

    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 14 + 4 * i));
        const qreal r = 30 + 22 * i;
        // The sine takes i in radians and moves the circles at most 18 pixels up or down, while
        // the radius grows from 30 to 140.
        p.drawEllipse(QPointF(w * 0.12 + 70 * i, h * 0.18 + 18 * std::sin(i)), r, r);
    }
    DrawWaves(p, w, h, 3, 60);
    DrawPeople(p, w * 0.60, h * 0.86, 34, QColor(255, 255, 255, 200));

    // Title with a soft shadow.
    QFont title(QStringLiteral("AR PL UMing CN"));
    title.setPixelSize(64);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(title);
    const QRectF titleRect(0, h * 0.26, w, 90);
    p.setPen(QColor(0, 20, 60, 150));
    // The shadow goes first, 3 pixels right and down, so the white title covers it.
    p.drawText(titleRect.translated(3, 3), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("人事管理系统"));
    p.setPen(Qt::white);
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("人事管理系统"));

    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    p.drawLine(QPointF(w * 0.22, h * 0.50), QPointF(w * 0.78, h * 0.50));

    QFont sub(QStringLiteral("WenQuanYi Micro Hei"));
    sub.setPixelSize(20);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(sub);
    p.setPen(QColor(230, 240, 255));
    p.drawText(QRectF(0, h * 0.52, w, 40), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("员工 · 考勤 · 工资 · 培训 · 查询"));
    // The painter holds its own copy of the font, so the new size takes effect only through
    // another setFont.
    sub.setPixelSize(15);
    p.setFont(sub);
    p.drawText(QRectF(24, h - 40, 200, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("版本 1.0"));
    p.end();
    return image;
}

QImage DrawBackground()
{
    QImage image(kBackgroundWidth, kBackgroundHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = kBackgroundWidth, h = kBackgroundHeight;

    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0, QColor(214, 230, 245));
    base.setColorAt(0.6, QColor(160, 195, 230));
    base.setColorAt(1, QColor(95, 145, 200));
    p.fillRect(image.rect(), base);

    QRadialGradient light(QPointF(w * 0.25, h * 0.2), w * 0.6);
    light.setColorAt(0, QColor(255, 255, 255, 120));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), light);

    // A faint grid, like ruled record sheets.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Lines fall at 0 to 1240 across and 0 to 760 down, so none is drawn on the right or bottom
    // edge.
    for (int x = 0; x < w; x += 40) p.drawLine(x, 0, x, h);
    for (int y = 0; y < h; y += 40) p.drawLine(0, y, w, y);

    DrawWaves(p, w, h, 4, 70);
    DrawPeople(p, w * 0.70, h * 0.93, 52, QColor(255, 255, 255, 90));
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    // Drawing text needs a QGuiApplication to exist first. It also removes the options Qt
    // recognises from argc, so the count below sees only the rest.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath creates missing parent folders too. Exit code 1 means a folder or save failure, 2
    // wrong usage.
    if (!out.exists() && !QDir().mkpath(out.path())) return 1;
    if (!DrawSplash().save(out.filePath(QStringLiteral("st.jpg")), "JPEG", 90)) return 1;
    // If this save fails, the new st.jpg is already on disk.
    if (!DrawBackground().save(out.filePath(QStringLiteral("bk.jpg")), "JPEG", 90)) return 1;
    return 0;
}
