// Draws the button and program icons into res/icons/<id>.png, and the program
// icon for the desktop into res/icons/app/: quorvan-48.png, quorvan-128.png,
// quorvan-256.png and quorvan.svg.
// Run at development time:  quorvan-draw-icons <source>/res/icons
// The files are committed; the build only embeds and installs them.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kSize = 32;

QPen Outline(const QColor& c, qreal w = 1.0)
{
    QPen pen(c, w);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A thick stroke with a darker rim, so the shape reads on any face colour.
void RimmedStroke(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& rim, qreal width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(rim, width + 2.0));
    p.drawPath(path);
    p.setPen(Outline(fill, width));
    p.drawPath(path);
}

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

void DrawOk(QPainter& p)
{
    QPainterPath tick;
    tick.moveTo(6, 17);
    tick.lineTo(13, 24);
    tick.lineTo(26, 8);
    RimmedStroke(p, tick, QColor(40, 170, 60), QColor(20, 90, 30), 5.0);
}

void DrawCancel(QPainter& p)
{
    QPainterPath cross;
    cross.moveTo(8, 8);
    cross.lineTo(24, 24);
    cross.moveTo(24, 8);
    cross.lineTo(8, 24);
    RimmedStroke(p, cross, QColor(220, 40, 40), QColor(120, 15, 15), 5.0);
}

void DrawExit(QPainter& p)
{
    // Door frame and an open door leaf.
    p.setPen(Outline(QColor(70, 50, 30)));
    p.setBrush(QColor(235, 225, 200));
    p.drawRect(QRectF(4.5, 3.5, 14, 25));
    QPolygonF leaf({QPointF(4.5, 3.5), QPointF(13.5, 6.5), QPointF(13.5, 31.0), QPointF(4.5, 28.5)});
    p.setBrush(Vertical(3, 31, QColor(190, 120, 60), QColor(120, 70, 30)));
    p.drawPolygon(leaf);
    p.setBrush(QColor(250, 210, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(11.5, 18), 1.3, 1.3);
    // Arrow leaving through the door.
    QPainterPath arrow;
    arrow.moveTo(15, 16);
    arrow.lineTo(27, 16);
    arrow.moveTo(22, 11);
    arrow.lineTo(27.5, 16);
    arrow.lineTo(22, 21);
    RimmedStroke(p, arrow, QColor(40, 170, 60), QColor(20, 90, 30), 3.0);
}

void DrawQuery(QPainter& p)
{
    // Handle first, so the rim overlaps it.
    QPainterPath handle;
    handle.moveTo(19, 19);
    handle.lineTo(28, 28);
    RimmedStroke(p, handle, QColor(120, 80, 40), QColor(60, 35, 15), 4.5);
    QRadialGradient glass(QPointF(10, 10), 12);
    glass.setColorAt(0, QColor(255, 255, 255));
    glass.setColorAt(1, QColor(150, 200, 240));
    p.setBrush(glass);
    p.setPen(Outline(QColor(60, 70, 90), 3.0));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(Outline(QColor(255, 255, 255), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
}

void DrawModify(QPainter& p)
{
    // A pencil lying from bottom left to top right, over a line it has drawn.
    p.setPen(Outline(QColor(40, 90, 200), 1.5));
    p.drawLine(QPointF(3, 29.5), QPointF(14, 29.5));
    p.save();
    p.translate(16, 16);
    p.rotate(-45);
    p.setPen(Outline(QColor(60, 50, 20)));
    p.setBrush(Vertical(-4, 4, QColor(255, 215, 60), QColor(220, 150, 20)));
    p.drawRect(QRectF(-8, -3.5, 17, 7));  // body
    p.setBrush(QColor(230, 120, 140));
    p.drawRect(QRectF(9, -3.5, 4, 7));  // eraser
    p.setBrush(QColor(240, 210, 170));
    p.drawPolygon(QPolygonF({QPointF(-8, -3.5), QPointF(-15, 0), QPointF(-8, 3.5)}));  // wood
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(-12.5, -1.2), QPointF(-15.5, 0), QPointF(-12.5, 1.2)}));  // lead
    p.restore();
}

void DrawAdd(QPainter& p)
{
    QPainterPath plus;
    plus.moveTo(16, 5);
    plus.lineTo(16, 27);
    plus.moveTo(5, 16);
    plus.lineTo(27, 16);
    RimmedStroke(p, plus, QColor(40, 170, 60), QColor(20, 90, 30), 6.0);
}

void DrawDelete(QPainter& p)
{
    // A waste bin with its lid lifted.
    p.setPen(Outline(QColor(50, 55, 70)));
    p.setBrush(Vertical(10, 30, QColor(200, 210, 225), QColor(120, 130, 150)));
    p.drawPolygon(QPolygonF({QPointF(8, 10.5), QPointF(24, 10.5), QPointF(22, 29.5), QPointF(10, 29.5)}));
    p.setPen(Outline(QColor(70, 75, 95), 1.4));
    for (qreal x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 13.5), QPointF(x, 26.5));
    p.save();
    p.translate(16, 7);
    p.rotate(-12);
    p.setPen(Outline(QColor(50, 55, 70)));
    p.setBrush(QColor(170, 180, 200));
    p.drawRect(QRectF(-10, -1.5, 20, 3));
    p.drawRect(QRectF(-3, -4, 6, 2.5));
    p.restore();
    // A red minus sign, the usual mark for removing.
    QPainterPath minus;
    minus.moveTo(20, 24);
    minus.lineTo(29, 24);
    RimmedStroke(p, minus, QColor(220, 40, 40), QColor(120, 15, 15), 3.5);
}

void DrawPrint(QPainter& p)
{
    // Paper going in at the back.
    p.setPen(Outline(QColor(90, 90, 90)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 2.5, 13, 10));
    // Printer body.
    p.setPen(Outline(QColor(40, 45, 55)));
    p.setBrush(Vertical(11, 24, QColor(190, 195, 205), QColor(110, 115, 130)));
    p.drawRoundedRect(QRectF(2.5, 11.5, 27, 13), 2.5, 2.5);
    p.setBrush(QColor(60, 200, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(25, 15), 1.4, 1.4);
    // The printed sheet coming out in front, with lines of text.
    p.setPen(Outline(QColor(90, 90, 90)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 19.5, 17, 10));
    p.setPen(Outline(QColor(40, 90, 200), 1.2));
    for (qreal y : {22.5, 25.0, 27.5}) p.drawLine(QPointF(10, y), QPointF(22, y));
}

void DrawSavePdf(QPainter& p)
{
    // A page with a folded corner and lines of text.
    QPainterPath page;
    page.moveTo(6.5, 2.5);
    page.lineTo(19.5, 2.5);
    page.lineTo(26.5, 9.5);
    page.lineTo(26.5, 29.5);
    page.lineTo(6.5, 29.5);
    page.closeSubpath();
    p.setPen(Outline(QColor(90, 90, 90)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(19.5, 2.5);
    corner.lineTo(19.5, 9.5);
    corner.lineTo(26.5, 9.5);
    p.setBrush(QColor(220, 220, 220));
    p.drawPath(corner);
    p.setPen(Outline(QColor(40, 90, 200), 1.2));
    for (qreal y : {7.0, 10.0, 13.0}) p.drawLine(QPointF(9, y), QPointF(y < 9 ? 17 : 24, y));
    // The red band with the letters of the format.
    p.setPen(Outline(QColor(120, 15, 15)));
    p.setBrush(Vertical(16, 26, QColor(235, 70, 60), QColor(170, 25, 25)));
    p.drawRoundedRect(QRectF(2.5, 16.5, 24, 10), 1.5, 1.5);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2.5, 16.5, 24, 10), Qt::AlignCenter, QStringLiteral("PDF"));
}

void DrawProgram(QPainter& p)
{
    // A staff card: blue card, a person on the left, text lines on the right.
    p.setPen(Outline(QColor(20, 50, 110)));
    p.setBrush(Vertical(4, 28, QColor(90, 150, 230), QColor(30, 80, 170)));
    p.drawRoundedRect(QRectF(1.5, 5.5, 29, 22), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(4, 9, 12, 15), 1.5, 1.5);
    p.setBrush(QColor(230, 150, 60));
    p.drawEllipse(QPointF(10, 13.5), 3, 3);
    QPainterPath body;
    body.moveTo(4.5, 24);
    body.cubicTo(4.5, 17, 15.5, 17, 15.5, 24);
    body.closeSubpath();
    p.setBrush(QColor(200, 50, 50));
    p.drawPath(body);
    p.setPen(Outline(QColor(255, 255, 255), 2.0));
    p.drawLine(QPointF(19, 11.5), QPointF(27, 11.5));
    p.drawLine(QPointF(19, 16.5), QPointF(27, 16.5));
    p.drawLine(QPointF(19, 21.5), QPointF(24, 21.5));
}

// One icon drawn on its 32 x 32 grid, scaled to size x size pixels.
QImage Draw(const std::function<void(QPainter&)>& draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(qreal(size) / kSize, qreal(size) / kSize);
    draw(painter);
    painter.end();
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) return 1;

    const std::map<int, std::function<void(QPainter&)>> icons = {
        {128, DrawProgram}, {158, DrawCancel}, {159, DrawOk},     {160, DrawExit},  {161, DrawQuery},
        {162, DrawModify},  {163, DrawAdd},    {164, DrawDelete}, {191, DrawPrint}, {192, DrawSavePdf},
    };
    const auto save = [](const QImage& image, const QString& path) {
        if (image.save(path, "PNG")) return true;
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    };
    for (const auto& [id, draw] : icons) {
        if (!save(Draw(draw, kSize), out.filePath(QStringLiteral("%1.png").arg(id)))) return 1;
    }

    // The program icon for menus, title bars and the software centre.
    const QDir appIcons(out.filePath(QStringLiteral("app")));
    if (!appIcons.exists() && !QDir().mkpath(appIcons.path())) return 1;
    for (int size : {48, 128, 256}) {
        if (!save(Draw(DrawProgram, size), appIcons.filePath(QStringLiteral("quorvan-%1.png").arg(size)))) return 1;
    }
    QSvgGenerator svg;
    svg.setFileName(appIcons.filePath(QStringLiteral("quorvan.svg")));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRectF(0, 0, kSize, kSize));
    svg.setTitle(QStringLiteral("Quorvan"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    DrawProgram(painter);
    painter.end();
    return 0;
}
