// The backup file reader and the payload check. The first byte chooses: even,
// the rest is a backup file (first line, header, length, trailer; a valid one's
// payload then goes through the check); odd, the rest is a payload database
// image checked directly (a mutated file rarely keeps its checksum). The check
// runs on a read-only in-memory copy. Properties: a valid file's payload is
// exactly the size its header gives, any other leaves no payload; the check
// passes only payloads at a version the program knows.
#include "FuzzSupport.h"

#include "data/DbConnection.h"
#include "domain/operations/BackupFile.h"
#include "domain/operations/Migrations.h"
#include "domain/operations/PayloadCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <unistd.h>

namespace {

int BackupFd()
{
    static const int fd = memfd_create("backup.qbak", 0);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

// The reader writes the payload to a file of its own making (no links followed).
const QString& PayloadFile()
{
    static const QString file = [] {
        const QString dir = QDir::temp().absoluteFilePath(QStringLiteral("fuzz_backup_file-%1").arg(getpid()));
        QDir().mkpath(dir);
        return dir + QStringLiteral("/payload.db");
    }();
    return file;
}

void CheckImage(const QByteArray& image, int headerVersion)
{
    CDbConnection payload;
    if (!payload.OpenMemory(image, true)) return;
    const PayloadCheck check = CheckPayload(payload, headerVersion);
    if (check.status == PayloadCheck::Valid) {
        FUZZ_CHECK(check.version == headerVersion);
        FUZZ_CHECK(check.version >= 1 && check.version <= ProgramSchemaVersion());
    } else {
        FUZZ_CHECK(check.status == PayloadCheck::Unknown || !check.detail.isEmpty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t mode = input.Byte();
    const QByteArray rest = input.Rest();
    if (mode & 1) {
        CheckImage(rest, 1 + (mode >> 1) % ProgramSchemaVersion());
        return 0;
    }
    FUZZ_CHECK(ftruncate(BackupFd(), 0) == 0);
    FUZZ_CHECK(pwrite(BackupFd(), rest.constData(), static_cast<size_t>(rest.size()), 0) == rest.size());
    const BackupFileCheck check = ReadBackupFile(QStringLiteral("/proc/self/fd/%1").arg(BackupFd()), PayloadFile());
    if (check.status != BackupFileCheck::Valid) {
        FUZZ_CHECK(!QFileInfo::exists(PayloadFile()));
        return 0;
    }
    FUZZ_CHECK(QFileInfo(PayloadFile()).size() == check.header.payloadSize);
    QFile payload(PayloadFile());
    FUZZ_CHECK(payload.open(QIODevice::ReadOnly));
    const QByteArray image = payload.readAll();
    payload.close();
    QFile::remove(PayloadFile());
    CheckImage(image, check.header.schemaVersion);
    return 0;
}
