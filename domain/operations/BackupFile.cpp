#include "domain/operations/BackupFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr qint64 kChunk = qint64(1) << 20;
constexpr qint64 kMaxHeader = 64 * 1024;
const QByteArray kMagic = QByteArrayLiteral("QUORVAN-BACKUP ");
const QByteArray kTrailerStart = QByteArrayLiteral("sha256: ");
constexpr qint64 kTrailerSize = 8 + 64 + 1;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    bool Close()
    {
        if (m_fd < 0) return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

int OpenForWriting(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // An older file of that name keeps its mode through O_TRUNC.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A value on one line.
QString OneLine(QString value) { return value.replace(u'\n', u' ').replace(u'\r', u' '); }

QByteArray HeaderText(const BackupHeader& h)
{
    QStringList rows;
    for (const auto& [table, count] : h.rows) rows << table + u'=' + QString::number(count);
    const QString text = QStringLiteral("QUORVAN-BACKUP %1\ncreated: %2\nprogram: %3\nschema: %4\nsource: %5\nrows: %6\npayload: %7\n\n")
                             .arg(kBackupFormat)
                             .arg(OneLine(h.created), OneLine(h.program))
                             .arg(h.schemaVersion)
                             .arg(OneLine(h.source), rows.join(u';'))
                             .arg(h.payloadSize);
    return text.toUtf8();
}

bool SyncFolderOf(const QString& file)
{
    CFd folder(::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.Get() >= 0 && ::fsync(folder.Get()) == 0;
}

// The header lines after the first as key → value; false when one is not of that form.
bool ParseHeader(const QByteArray& lines, BackupHeader& h)
{
    QMap<QString, QString> values;
    for (const QByteArray& line : lines.split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon <= 0) return false;
        values.insert(QString::fromUtf8(line.left(colon)), QString::fromUtf8(line.mid(colon + 2)));
    }
    for (const char* key : {"created", "program", "schema", "source", "rows", "payload"})
        if (!values.contains(QLatin1String(key))) return false;
    bool schemaOk = false, payloadOk = false;
    h.created = values[QStringLiteral("created")];
    h.program = values[QStringLiteral("program")];
    h.schemaVersion = values[QStringLiteral("schema")].toInt(&schemaOk);
    h.source = values[QStringLiteral("source")];
    h.payloadSize = values[QStringLiteral("payload")].toLongLong(&payloadOk);
    if (!schemaOk || !payloadOk || h.schemaVersion < 1 || h.payloadSize < 0) return false;
    for (const QString& entry : values[QStringLiteral("rows")].split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.lastIndexOf(u'=');
        bool ok = false;
        const qint64 n = eq > 0 ? entry.mid(eq + 1).toLongLong(&ok) : 0;
        if (!ok) return false;
        h.rows.emplace_back(entry.left(eq), n);
    }
    return true;
}

bool EndsInTrailer(QFile& in, qint64 size)
{
    static const QRegularExpression trailer(QStringLiteral("^sha256: [0-9a-f]{64}\n$"));
    return size >= kTrailerSize && in.seek(size - kTrailerSize) &&
           trailer.match(QString::fromLatin1(in.read(kTrailerSize))).hasMatch();
}

}  // namespace

bool WriteBackupFile(const QString& file, BackupHeader header, const QString& payloadFile, QString& reason)
{
    const QString part = file + QStringLiteral(".part");
    CFd payload(::open(QFile::encodeName(payloadFile).constData(), O_RDONLY | O_CLOEXEC));
    if (payload.Get() < 0) {
        reason = SystemReason(errno);
        return false;
    }
    header.payloadSize = QFileInfo(payloadFile).size();
    CFd out(OpenForWriting(part));
    if (out.Get() < 0) {
        reason = SystemReason(errno);
        return false;
    }
    auto fail = [&](int error) {
        reason = SystemReason(error);
        out.Close();
        ::unlink(QFile::encodeName(part).constData());
        return false;
    };

    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray head = HeaderText(header);
    hash.addData(head);
    if (!WriteAll(out.Get(), head.constData(), head.size())) return fail(errno);
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    qint64 copied = 0;
    for (;;) {
        const ssize_t n = ::read(payload.Get(), buffer.get(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer.get(), n));
        if (!WriteAll(out.Get(), buffer.get(), n)) return fail(errno);
        copied += n;
    }
    if (copied != header.payloadSize) return fail(EIO);
    const QByteArray trailer = kTrailerStart + hash.result().toHex() + '\n';
    if (!WriteAll(out.Get(), trailer.constData(), trailer.size())) return fail(errno);
    if (::fsync(out.Get()) != 0) return fail(errno);
    if (!out.Close()) return fail(errno);
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) return fail(errno);
    SyncFolderOf(file);
    return true;
}

BackupFileCheck ReadBackupFile(const QString& file, const QString& payloadFile)
{
    BackupFileCheck check;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        check.reason = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
        return check;
    }
    check.size = in.size();
    const QByteArray head = in.read(kMaxHeader);
    const bool wholeFile = head.size() == check.size;
    auto finish = [&](BackupFileCheck::Status status) {
        check.status = status;
        if (status != BackupFileCheck::Valid) QFile::remove(payloadFile);
        return check;
    };

    // The first line: the format and its version.
    const qsizetype firstEnd = head.indexOf('\n');
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (firstEnd < 0) {
        const bool cutMagic = head.size() < kMagic.size() ? kMagic.startsWith(head)
                                                          : head.startsWith(kMagic) &&
                                                                digits.match(QString::fromLatin1(head.mid(kMagic.size()))).hasMatch();
        return finish(wholeFile && cutMagic ? BackupFileCheck::Incomplete : BackupFileCheck::NotABackup);
    }
    const QByteArray first = head.left(firstEnd);
    static const QRegularExpression magic(QStringLiteral("^QUORVAN-BACKUP ([1-9][0-9]{0,8})$"));
    const QRegularExpressionMatch m = magic.match(QString::fromLatin1(first));
    if (!m.hasMatch()) return finish(BackupFileCheck::NotABackup);
    if (m.captured(1).toInt() > kBackupFormat) return finish(BackupFileCheck::NewerFormat);

    // The header to its empty line.
    const qsizetype blank = head.indexOf("\n\n", firstEnd);
    if (blank < 0) return finish(wholeFile ? BackupFileCheck::Incomplete : BackupFileCheck::Damaged);
    const qint64 headerSize = blank + 2;
    if (!ParseHeader(head.mid(firstEnd + 1, blank - firstEnd - 1), check.header)) return finish(BackupFileCheck::Damaged);

    // The exact length, then the checksum; the payload is written out on the way.
    check.expectedSize = headerSize + check.header.payloadSize + kTrailerSize;
    if (check.size != check.expectedSize) {
        // A file that still ends in a trailer was not cut off: its header's length was changed.
        return finish(check.size < check.expectedSize && !EndsInTrailer(in, check.size) ? BackupFileCheck::Incomplete
                                                                                         : BackupFileCheck::Damaged);
    }

    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(head.constData(), headerSize));
    CFd out(OpenForWriting(payloadFile));
    if (out.Get() < 0) {
        check.reason = QStringLiteral("cannot write %1: %2").arg(payloadFile, SystemReason(errno));
        return finish(BackupFileCheck::Failed);
    }
    if (!in.seek(headerSize)) {
        check.reason = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
        return finish(BackupFileCheck::Failed);
    }
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (qint64 left = check.header.payloadSize; left > 0;) {
        const qint64 n = in.read(buffer.get(), std::min(left, kChunk));
        if (n <= 0) {
            check.reason = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
            return finish(BackupFileCheck::Failed);
        }
        hash.addData(QByteArrayView(buffer.get(), n));
        if (!WriteAll(out.Get(), buffer.get(), n)) {
            check.reason = QStringLiteral("cannot write %1: %2").arg(payloadFile, SystemReason(errno));
            return finish(BackupFileCheck::Failed);
        }
        left -= n;
    }
    if (!out.Close()) {
        check.reason = QStringLiteral("cannot write %1: %2").arg(payloadFile, SystemReason(errno));
        return finish(BackupFileCheck::Failed);
    }
    const QByteArray trailer = in.read(kTrailerSize);
    if (trailer != kTrailerStart + hash.result().toHex() + '\n') return finish(BackupFileCheck::Damaged);
    return finish(BackupFileCheck::Valid);
}
