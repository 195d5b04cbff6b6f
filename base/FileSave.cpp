#include "base/FileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A new file of mode 0600 (whatever the umask), opened for writing; -1 with errno when it cannot be made.
int CreatePrivateFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// Writes into the new private file; removes it again when anything failed.
bool WriteNewPrivateFile(const QString& path, int fd, const std::function<bool(QIODevice&)>& write, QString& reason)
{
    QFile file;
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) && write(file) && file.flush();
    if (!ok) reason = file.errorString();
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        reason = SystemReason(errno);
    }
    file.close();
    if (!ok) QFile::remove(path);
    return ok;
}

}  // namespace

bool SaveFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write, QString& reason)
{
    const QFileInfo target(path);
    if (target.isDir()) {
        reason = SystemReason(EISDIR);
        return false;
    }
    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                    QStringLiteral(".%1-%2.part")
                        .arg(::getpid())
                        .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        fd = CreatePrivateFile(temporary);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        reason = SystemReason(errno);
        return false;
    }
    if (!WriteNewPrivateFile(temporary, fd, write, reason)) return false;
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) !=
        0) {
        reason = SystemReason(errno);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool CopyFilePrivately(const QString& from, const QString& to, QString& reason)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    const int fd = CreatePrivateFile(to);
    if (fd < 0) {
        reason = SystemReason(errno);
        return false;
    }
    return WriteNewPrivateFile(
        to, fd,
        [&source](QIODevice& file) {
            char block[64 * 1024];
            for (qint64 n; (n = source.read(block, sizeof block)) != 0;)
                if (n < 0 || file.write(block, n) != n) return false;
            return true;
        },
        reason);
}
