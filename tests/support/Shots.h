#pragma once
// Pictures of widgets for a person to look at, never asserted on: saved only
// when QUORVAN_SHOT_DIR names a folder.
#include <QDir>
#include <QPixmap>
#include <QString>

inline QString ShotDir() { return qEnvironmentVariable("QUORVAN_SHOT_DIR"); }

template <class Picture>  // QPixmap or QImage
void SaveShot(const Picture& picture, const QString& name)
{
    const QString dir = ShotDir();
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    picture.save(QDir(dir).filePath(name));
}
