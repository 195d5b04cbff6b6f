// The settings reader: any file gives a value of at most 259 characters, and a
// value written with blanks and quotes around it comes back without them.
#include "FuzzSupport.h"

#include "base/Settings.h"

#include <QStringDecoder>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const QString kDefault = QChar(1) + QStringLiteral("default");

// The settings file lives in memory: a run writes it hundreds of thousands of times.
int IniFile()
{
    static const int fd = memfd_create("SysSet.ini", 0);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

QString IniPath() { return QStringLiteral("/proc/self/fd/%1").arg(IniFile()); }

void Write(const QByteArray& content)
{
    FUZZ_CHECK(ftruncate(IniFile(), 0) == 0);
    FUZZ_CHECK(pwrite(IniFile(), content.constData(), static_cast<size_t>(content.size()), 0) == content.size());
}

QString Read(const QString& section, const QString& key)
{
    return ReadProfileString(section, key, kDefault, IniPath());
}

// At most 259 characters, never the first half of one.
void CheckCut(const QString& value)
{
    FUZZ_CHECK(value.size() <= 259);
    FUZZ_CHECK(value.isEmpty() || !value.back().isHighSurrogate() || value == kDefault);
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The value as written between the blanks and quotes, cut as the reader cuts.
QString Expected(const QString& core)
{
    QString cut = core.left(259);
    if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();

    if (mode & 1) {
        // Any file: the keys of the program and one of the input's own.
        const QString section = QString::fromUtf8(in.Until('\n'));
        const QString key = QString::fromUtf8(in.Until('\n'));
        Write(in.Rest());
        for (const char* k : {"host", "database", "username", "password", "provider"})
            CheckCut(Read(QStringLiteral("Server"), QString::fromLatin1(k)));
        CheckCut(Read(section, key));
        return 0;
    }

    // "[Server]", other lines, then "host = <value>" with blanks, one pair of
    // quotes or none, and the value on one line.
    const QString quote = mode & 2 ? QStringLiteral("\"") : mode & 4 ? QStringLiteral("'") : QString();
    const std::uint8_t blanks = in.Byte();
    QString left, right;
    for (int bit = 0; bit < 4; ++bit) {
        if (blanks & (1 << bit)) left += bit % 2 ? u'\t' : u' ';
        if (blanks & (16 << bit)) right += bit % 2 ? u'\t' : u' ';
    }
    if (mode & 8) right += u'\r';
    QString core = FuzzText(in.Rest(), mode & 16);
    for (QChar& c : core)
        if (c == u'\n') c = u'n';
    if (quote.isEmpty()) {
        // Unquoted, the value has no blanks at its ends and is no quoted text itself.
        while (!core.isEmpty() && (IsBlank(core.front()) || core.front() == u'\r')) core.remove(0, 1);
        while (!core.isEmpty() && (IsBlank(core.back()) || core.back() == u'\r')) core.chop(1);
        if (core.size() >= 2 && (core.front() == u'"' || core.front() == u'\'') && core.back() == core.front())
            core.prepend(u'x');
    }
    const QString line = QStringLiteral("HoSt") + left + u'=' + left + quote + core + quote + right;
    const QByteArray content = QByteArrayLiteral("\xef\xbb\xbf[ sERVER ]\ndatabase=x\n\n") + line.toUtf8() +
                               QByteArrayLiteral("\nhost=second\n[Other]\nhost=other\n");
    // What the file holds after UTF-8 (a lone surrogate cannot be written; a
    // U+FEFF inside the file is a character like any other).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString written = utf8.decode(core.toUtf8());
    Write(content);
    const QString value = Read(QStringLiteral("Server"), QStringLiteral("host"));
    CheckCut(value);
    FUZZ_CHECK(value == Expected(written));
    return 0;
}
