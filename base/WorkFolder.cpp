#include "base/WorkFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

QString& CurrentWorkFolder()
{
    static QString folder;
    return folder;
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

bool IsReadyToRun(const QString& programFolder)
{
    return QFileInfo(programFolder + QStringLiteral("/printmod")).isDir();
}

}  // namespace

QString DataFolderFor(const QString& programFolder)
{
    if (IsReadyToRun(programFolder)) return programFolder;
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/quorvan"));
}

QString DataFolder() { return DataFolderFor(ProgramFolder()); }

QString CalcPluginFileFor(const QString& programFolder)
{
    const QString beside = programFolder + QStringLiteral("/libquorvan-calc.so");
    if (QFileInfo::exists(beside)) return beside;
    return QDir::cleanPath(programFolder + QStringLiteral("/../lib/quorvan/libquorvan-calc.so"));
}

QString CalcPluginFile() { return CalcPluginFileFor(ProgramFolder()); }

void SetWorkFolder(const QString& folder) { CurrentWorkFolder() = folder; }

QString WorkFolder() { return CurrentWorkFolder(); }

QString PicturePath(const QString& name)
{
    if (WorkFolder().isEmpty()) return QStringLiteral("./") + name;
    return DataFolder() + u'/' + name;
}

QString TemplateFolder() { return DataFolder(); }

QString GuideFile() { return DataFolder() + QStringLiteral("/guide/index.html"); }

QString OutputFolderFor(const QString& programFolder)
{
    if (!WorkFolder().isEmpty()) return WorkFolder() + QStringLiteral("/print");
    // Never into an installed tree: there the current directory takes the output.
    if (IsReadyToRun(programFolder)) return programFolder + QStringLiteral("/print");
    return QDir::currentPath() + QStringLiteral("/print");
}

QString OutputFolder() { return OutputFolderFor(ProgramFolder()); }

bool MakePrivateFolder(const QString& path, QStringList* made)
{
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QStringList missing;
    for (QString folder = target; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (folder == QFileInfo(folder).path()) break;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;  // made meanwhile by someone else
            return false;
        }
        ::chmod(name.constData(), 0700);  // whatever the umask took away
        if (made) made->append(folder);
    }
    return QFileInfo(target).isDir();
}

void RemoveMadeFolders(const QStringList& made)
{
    for (qsizetype i = made.size() - 1; i >= 0; --i) ::rmdir(QFile::encodeName(made[i]).constData());
}

bool WritePrivateFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(QDir::current().absoluteFilePath(path));
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                              QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    const QByteArray temporaryName = QFile::encodeName(temporary);
    ::unlink(temporaryName.constData());  // a leftover of an earlier process with this pid
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += n;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    if (!ok) {
        ::unlink(temporaryName.constData());
        return false;
    }
    SyncFolder(target.absolutePath());
    return true;
}

bool SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
