#include "domain/operations/BackupFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <memory>

namespace {

constexpr qint64 kChunk = qint64(4) << 20;
constexpr qint64 kMaxHeader = 64 * 1024;
const QByteArray kMagic = QByteArrayLiteral("QUORVAN-BACKUP ");
const QByteArray kTrailerStart = QByteArrayLiteral("sha256: ");
constexpr qint64 kTrailerSize = 8 + 64 + 1;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// SHA-256 through libcrypto, which uses the processor's SHA instructions.
class CSha256
{
public:
    CSha256() : m_ctx(EVP_MD_CTX_new()) { EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr); }
    ~CSha256() { EVP_MD_CTX_free(m_ctx); }
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;
    void Add(const char* data, qint64 size) { EVP_DigestUpdate(m_ctx, data, static_cast<size_t>(size)); }
    void Add(const QByteArray& data) { Add(data.constData(), data.size()); }
    QByteArray Hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(m_ctx, digest, &size);
        return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(size)).toHex();
    }

private:
    EVP_MD_CTX* m_ctx;
};

class CFd
{
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Close(); }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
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
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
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
    const QString text =
        QStringLiteral("QUORVAN-BACKUP %1\ncreated: %2\nprogram: %3\nschema: %4\nsource: %5\nrows: %6\npayload: %7\n\n")
            .arg(kBackupFormat)
            .arg(OneLine(h.created), OneLine(h.program))
            .arg(h.schemaVersion)
            .arg(OneLine(h.source), rows.join(u';'))
            .arg(h.payloadSize);
    return text.toUtf8();
}

bool SyncFolderOf(const QString& file)
{
    CFd folder(
        ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

struct CBackupWriter::Impl
{
    QString file;
    CFd out;
    bool unnamed = false;
    bool begun = false;
    bool done = false;
    CSha256 hash;
    qint64 expected = 0;
    qint64 written = 0;
    int error = 0;

    QString Part() const { return file + QStringLiteral(".part"); }
    bool Fail(int e)
    {
        if (!error) error = e;
        out.Close();
        if (!unnamed && begun) ::unlink(QFile::encodeName(Part()).constData());
        begun = false;
        return false;
    }
};

CBackupWriter::CBackupWriter(const QString& file) : m_p(std::make_unique<Impl>()) { m_p->file = file; }

CBackupWriter::~CBackupWriter()
{
    if (m_p->begun && !m_p->done) m_p->Fail(ECANCELED);
}

bool CBackupWriter::Begin(const BackupHeader& header)
{
    Impl& p = *m_p;
    // A file without a name until it is complete, so that a killed backup leaves
    // nothing; FILE.part where the file system has no such files.
    const QByteArray folder = QFile::encodeName(QFileInfo(p.file).absolutePath());
    p.out.Reset(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    p.unnamed = p.out.Get() >= 0;
    if (!p.unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return p.Fail(errno);
    if (!p.unnamed) {
        p.out.Reset(OpenForWriting(p.Part()));
        if (p.out.Get() < 0) return p.Fail(errno);
    }
    p.begun = true;
    p.expected = header.payloadSize;
    const QByteArray head = HeaderText(header);
    p.hash.Add(head);
    return WriteAll(p.out.Get(), head.constData(), head.size()) || p.Fail(errno);
}

bool CBackupWriter::Add(const char* data, qint64 size)
{
    Impl& p = *m_p;
    if (!p.begun) return false;
    p.hash.Add(data, size);
    p.written += size;
    return WriteAll(p.out.Get(), data, size) || p.Fail(errno);
}

bool CBackupWriter::Finish(QString* checksum)
{
    Impl& p = *m_p;
    if (!p.begun) return false;
    if (p.written != p.expected) return p.Fail(EIO);
    const QByteArray sum = p.hash.Hex();
    const QByteArray trailer = kTrailerStart + sum + '\n';
    if (!WriteAll(p.out.Get(), trailer.constData(), trailer.size())) return p.Fail(errno);
    if (::fsync(p.out.Get()) != 0) return p.Fail(errno);
    const QByteArray target = QFile::encodeName(p.file);
    if (p.unnamed) {
        // Named beside FILE, then renamed over it: an existing FILE is only ever replaced whole.
        const QByteArray linked =
            QFile::encodeName(p.file + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid()));
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(p.out.Get());
        ::unlink(linked.constData());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, linked.constData(), AT_SYMLINK_FOLLOW) != 0)
            return p.Fail(errno);
        p.out.Close();
        if (::rename(linked.constData(), target.constData()) != 0) {
            const int error = errno;
            ::unlink(linked.constData());
            return p.Fail(error);
        }
    } else {
        if (!p.out.Close()) return p.Fail(errno);
        if (::rename(QFile::encodeName(p.Part()).constData(), target.constData()) != 0) return p.Fail(errno);
    }
    p.done = true;
    SyncFolderOf(p.file);
    if (checksum) *checksum = QString::fromLatin1(sum);
    return true;
}

QString CBackupWriter::Reason() const { return SystemReason(m_p->error ? m_p->error : EIO); }

bool WriteBackupFile(const QString& file, BackupHeader header, const QString& payloadFile, QString& reason,
                     QString* checksum)
{
    CFd payload(::open(QFile::encodeName(payloadFile).constData(), O_RDONLY | O_CLOEXEC));
    if (payload.Get() < 0) {
        reason = SystemReason(errno);
        return false;
    }
    header.payloadSize = QFileInfo(payloadFile).size();
    CBackupWriter writer(file);
    bool ok = writer.Begin(header);
    ::posix_fadvise(payload.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    while (ok) {
        const ssize_t n = ::read(payload.Get(), buffer.get(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = SystemReason(errno);
            return false;
        }
        if (n == 0) break;
        ok = writer.Add(buffer.get(), n);
    }
    if (ok && writer.Finish(checksum)) return true;
    reason = writer.Reason();
    return false;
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
        const bool cutMagic =
            head.size() < kMagic.size()
                ? kMagic.startsWith(head)
                : head.startsWith(kMagic) && digits.match(QString::fromLatin1(head.mid(kMagic.size()))).hasMatch();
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
    if (!ParseHeader(head.mid(firstEnd + 1, blank - firstEnd - 1), check.header))
        return finish(BackupFileCheck::Damaged);

    // The exact length, then the checksum; the payload is written out on the way.
    check.expectedSize = headerSize + check.header.payloadSize + kTrailerSize;
    if (check.size != check.expectedSize) {
        // A file that still ends in a trailer was not cut off: its header's length was changed.
        return finish(check.size < check.expectedSize && !EndsInTrailer(in, check.size) ? BackupFileCheck::Incomplete
                                                                                        : BackupFileCheck::Damaged);
    }

    CSha256 hash;
    hash.Add(head.constData(), headerSize);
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
        hash.Add(buffer.get(), n);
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
    if (trailer != kTrailerStart + hash.Hex() + '\n') return finish(BackupFileCheck::Damaged);
    return finish(BackupFileCheck::Valid);
}
