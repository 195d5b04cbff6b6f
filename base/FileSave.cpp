#include "base/FileSave.h"

#include <QSaveFile>

bool SaveFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write, QString& reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    if (!write(file)) {
        reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}
