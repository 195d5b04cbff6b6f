#include "controls/IconResources.h"

#include <QFile>

// Resources of a static library are registered only on request; the macro
// must stand outside any namespace.
static void EnsureIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)registered;
}

namespace {

QString IconPath(int id) { return QStringLiteral(":/icons/%1.png").arg(id); }

}  // namespace

QIcon LoadIconResource(int id)
{
    EnsureIconResources();
    const QString path = IconPath(id);
    // An unknown id ends here, so that callers can test the result with isNull().
    if (!QFile::exists(path)) return QIcon();
    return QIcon(path);
}

QIcon ProgramIcon()
{
    EnsureIconResources();
    QIcon icon;
    for (int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app/quorvan-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap LoadIconPixmap(int id, QSize size)
{
    EnsureIconResources();
    QPixmap pixmap(IconPath(id));
    // An invalid size, such as a default QSize(), asks for the image unscaled.
    if (pixmap.isNull() || !size.isValid() || pixmap.size() == size) return pixmap;
    return pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
