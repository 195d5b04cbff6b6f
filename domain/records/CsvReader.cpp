#include "domain/records/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csv.h>

#include <cstring>

namespace {

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and values above U+10FFFF included); -1
// when there is none.
qsizetype FirstInvalidUtf8(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        if (i + length > n || s[i + 1] < low || s[i + 1] > high) return i;
        for (int k = 2; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return i;
        i += length;
    }
    return -1;
}

int LineOfOffset(const QByteArray& bytes, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (bytes[i] == '\n')
            ++line;
        else if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))
            ++line;
    }
    return line;
}

// libcsv's state between records (ROW_NOT_BEGUN).
constexpr int kRowNotBegun = 0;
constexpr qint64 kBlockBytes = 1 << 20;

QString QuoteFault(int line) { return QStringLiteral("第%1行：引号不成对").arg(line); }

// The parse of one CSV text fed in pieces that each end at a line end.
class CCsvStream
{
public:
    explicit CCsvStream(const TableRowSink& sink) : m_sink(sink)
    {
        m_ready = csv_init(&m_parser, CSV_STRICT | CSV_STRICT_FINI) == 0;
        if (!m_ready) m_fault = QString::fromUtf8(csv_strerror(CSV_ENOMEM));
    }
    ~CCsvStream()
    {
        if (m_ready) csv_free(&m_parser);
    }
    CCsvStream(const CCsvStream&) = delete;
    CCsvStream& operator=(const CCsvStream&) = delete;

    // Whole lines (the last may lack its end only at the end of the text); false once faulted or stopped.
    bool Feed(const char* begin, qsizetype n)
    {
        if (!m_fault.isEmpty() || m_stopped) return false;
        if (m_first) {
            m_first = false;
            if (n >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3, n -= 3;
        }
        const QByteArray view = QByteArray::fromRawData(begin, n);
        if (const qsizetype bad = FirstInvalidUtf8(view); bad >= 0) {
            m_fault =
                QStringLiteral("第%1行：不是UTF-8文本，请另存为“CSV UTF-8”").arg(m_line - 1 + LineOfOffset(view, bad));
            return false;
        }
        // Fed line by line, so that every record knows the line it starts on.
        for (qsizetype at = 0; at < n; ++m_line) {
            qsizetype end = at;
            while (end < n && begin[end] != '\n' && begin[end] != '\r') ++end;
            if (end < n) end += (begin[end] == '\r' && end + 1 < n && begin[end + 1] == '\n') ? 2 : 1;
            if (m_parser.pstate == kRowNotBegun) m_recordLine = m_line;
            const size_t length = size_t(end - at);
            if (csv_parse(&m_parser, begin + at, length, OnField, OnRecordEnd, this) != length && !m_stopped) {
                const int error = csv_error(&m_parser);
                m_fault = error == CSV_EPARSE ? QuoteFault(m_line) : QString::fromUtf8(csv_strerror(error));
                return false;
            }
            if (m_stopped) return false;
            at = end;
        }
        return true;
    }

    // After the last piece: the fault, empty when the text was read whole.
    QString Finish()
    {
        if (m_fault.isEmpty() && !m_stopped && m_ready && csv_fini(&m_parser, OnField, OnRecordEnd, this) != 0)
            m_fault = QuoteFault(m_recordLine);  // a quote still open: the record it is in started on recordLine
        return m_fault;
    }

private:
    static void OnField(void* data, size_t size, void* state)
    {
        auto* self = static_cast<CCsvStream*>(state);
        self->m_row.cells.append(QString::fromUtf8(static_cast<const char*>(data), qsizetype(size)));
    }

    static void OnRecordEnd(int, void* state)
    {
        auto* self = static_cast<CCsvStream*>(state);
        if (self->m_stopped) return;
        const qsizetype width = self->m_row.cells.size();
        self->m_row.line = self->m_recordLine;
        if (!self->m_sink(self->m_row)) self->m_stopped = true;
        self->m_row.cells.clear();         // keeps its room unless the sink took the cells
        self->m_row.cells.reserve(width);  // the next record is likely as wide
    }

    const TableRowSink& m_sink;
    csv_parser m_parser{};
    bool m_ready = false;
    bool m_first = true;
    bool m_stopped = false;
    int m_line = 1;
    int m_recordLine = 1;  // where the record being read started
    TableFileRow m_row;
    QString m_fault;
};

// Where the text may be cut so that the first part ends with a whole line: after
// its last LF, or after a last CR that is surely no CRLF; 0 when nowhere.
qsizetype LastLineEnd(const QByteArray& bytes)
{
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
        if (bytes[i] == '\n') return i + 1;
        if (bytes[i] == '\r' && i + 1 < bytes.size()) return i + 1;
    }
    return 0;
}

TableFileContent Collected(const std::function<QString(const TableRowSink&)>& read)
{
    TableFileContent content;
    content.fault = read([&content](TableFileRow& row) {
        content.rows.push_back(std::move(row));
        return true;
    });
    if (!content.fault.isEmpty()) content.rows.clear();
    return content;
}

}  // namespace

QString StreamCsvData(const QByteArray& bytes, const TableRowSink& sink)
{
    CCsvStream stream(sink);
    stream.Feed(bytes.constData(), bytes.size());
    return stream.Finish();
}

TableFileContent ReadCsvData(const QByteArray& data)
{
    return Collected([&data](const TableRowSink& sink) { return StreamCsvData(data, sink); });
}

QString StreamCsvFile(const QString& path, const TableRowSink& sink)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) return ReadWholeFile(path);
    CCsvStream stream(sink);
    QByteArray pending;
    for (;;) {
        const QByteArray block = file.read(kBlockBytes);
        if (file.error() != QFileDevice::NoError)
            return QStringLiteral("无法读取文件%1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
        pending += block;
        const bool atEnd = block.isEmpty();
        const qsizetype cut = atEnd ? pending.size() : LastLineEnd(pending);
        if (cut > 0) {
            if (!stream.Feed(pending.constData(), cut)) break;
            pending.remove(0, cut);
        }
        if (atEnd) break;
    }
    return stream.Finish();
}

QString ReadWholeFile(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    QString reason;
    if (QFileInfo(path).isDir())
        reason = QStringLiteral("Is a directory");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else if (bytes) {
        *bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) reason = file.errorString();
    }
    if (reason.isEmpty()) return {};
    return QStringLiteral("无法读取文件%1：%2").arg(QDir::toNativeSeparators(path), reason);
}

TableFileContent ReadCsvFile(const QString& path)
{
    return Collected([&path](const TableRowSink& sink) { return StreamCsvFile(path, sink); });
}
