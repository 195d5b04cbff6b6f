#include "controls/WindowMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace WindowMemory {

namespace {

std::unique_ptr<QSettings>& Held()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

bool damaged = false;

}  // namespace

QSettings* Store()
{
    std::unique_ptr<QSettings>& settings = Held();
    if (!settings && !damaged) {
        settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quorvan"),
                                               QStringLiteral("screens"));
        if (settings->status() != QSettings::NoError) {
            settings.reset();
            damaged = true;
        }
    }
    return settings.get();
}

void Reset()
{
    Held().reset();
    damaged = false;
}

std::optional<QRect> Geometry(const QString& screen)
{
    QSettings* s = Store();
    if (!s) return std::nullopt;
    const QVariant value = s->value(screen + QStringLiteral("/geometry"));
    if (!value.canConvert<QRect>()) return std::nullopt;
    const QRect rect = value.toRect();
    if (!rect.isValid() || rect.width() > 100000 || rect.height() > 100000) return std::nullopt;
    return rect;
}

void SetGeometry(const QString& screen, const QRect& geometry)
{
    if (QSettings* s = Store()) {
        s->setValue(screen + QStringLiteral("/geometry"), geometry);
        s->sync();
    }
}

std::map<QString, int> ColumnWidths(const QString& screen, int listId)
{
    std::map<QString, int> widths;
    QSettings* s = Store();
    if (!s) return widths;
    s->beginGroup(screen + QStringLiteral("/columns%1").arg(listId));
    for (const QString& title : s->childKeys()) {
        bool ok = false;
        const int width = s->value(title).toInt(&ok);
        if (ok && width >= 0 && width < 10000) widths[title] = width;
    }
    s->endGroup();
    return widths;
}

void SetColumnWidths(const QString& screen, int listId, const std::map<QString, int>& widths)
{
    QSettings* s = Store();
    if (!s || widths.empty()) return;
    s->beginGroup(screen + QStringLiteral("/columns%1").arg(listId));
    for (const auto& [title, width] : widths) s->setValue(title, width);
    s->endGroup();
    s->sync();
}

QString LastFolder(const QString& kind)
{
    QSettings* s = Store();
    if (!s) return {};
    const QString folder = s->value(QStringLiteral("folders/") + kind).toString();
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void SetLastFolder(const QString& kind, const QString& folder)
{
    if (QSettings* s = Store(); s && !folder.isEmpty()) {
        s->setValue(QStringLiteral("folders/") + kind, folder);
        s->sync();
    }
}

QString StartFolder(const QString& kind, const QString& fallback)
{
    if (const QString last = LastFolder(kind); !last.isEmpty()) return last;
    if (!fallback.isEmpty() && QDir(fallback).exists()) return QDir(fallback).absolutePath();
    return QDir::currentPath();
}

QString ExportFolder() { return QDir::current().absoluteFilePath(QStringLiteral("print")); }

void RememberFileFolder(const QString& kind, const QString& filePath)
{
    if (!filePath.isEmpty()) SetLastFolder(kind, QFileInfo(filePath).absolutePath());
}

QRect ClampedTo(QRect geometry, const QRect& available, const QSize& minimum)
{
    if (!available.isValid()) return geometry;
    geometry.setWidth(std::clamp(geometry.width(), minimum.width(), std::max(minimum.width(), available.width())));
    geometry.setHeight(std::clamp(geometry.height(), minimum.height(), std::max(minimum.height(), available.height())));
    geometry.moveLeft(std::clamp(geometry.left(), available.left(),
                                 std::max(available.left(), available.right() + 1 - geometry.width())));
    geometry.moveTop(std::clamp(geometry.top(), available.top(),
                                std::max(available.top(), available.bottom() + 1 - geometry.height())));
    return geometry;
}

}  // namespace WindowMemory
