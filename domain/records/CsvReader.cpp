#include "domain/records/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csv.h>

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
        if (c >= 0xC2 && c <= 0xDF) length = 2;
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
        if (bytes[i] == '\n') ++line;
        else if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) ++line;
    }
    return line;
}

struct Reading {
    std::vector<TableFileRow>* rows;
    QStringList cells;
    int recordLine = 1;  // where the record being read started
};

void OnField(void* data, size_t size, void* state)
{
    static_cast<Reading*>(state)->cells.append(QString::fromUtf8(static_cast<const char*>(data), qsizetype(size)));
}

void OnRecordEnd(int, void* state)
{
    auto* reading = static_cast<Reading*>(state);
    const qsizetype width = reading->cells.size();
    reading->rows->push_back({reading->recordLine, std::move(reading->cells)});
    reading->cells = QStringList();
    reading->cells.reserve(width);  // the next record is likely as wide
}

// libcsv's state between records (ROW_NOT_BEGUN).
constexpr int kRowNotBegun = 0;

QString QuoteFault(int line) { return QStringLiteral("第%1行：引号不成对").arg(line); }

}  // namespace

TableFileContent ReadCsvData(const QByteArray& data)
{
    TableFileContent content;
    QByteArray bytes = data;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    if (const qsizetype bad = FirstInvalidUtf8(bytes); bad >= 0) {
        content.fault = QStringLiteral("第%1行：不是UTF-8文本，请另存为“CSV UTF-8”").arg(LineOfOffset(bytes, bad));
        return content;
    }

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        content.fault = QString::fromUtf8(csv_strerror(CSV_ENOMEM));
        return content;
    }
    Reading reading{&content.rows, {}, 1};
    // Fed line by line, so that every record knows the line it starts on.
    const char* const begin = bytes.constData();
    const qsizetype n = bytes.size();
    int line = 1;
    for (qsizetype at = 0; at < n; ++line) {
        qsizetype end = at;
        while (end < n && begin[end] != '\n' && begin[end] != '\r') ++end;
        if (end < n) end += (begin[end] == '\r' && end + 1 < n && begin[end + 1] == '\n') ? 2 : 1;
        if (parser.pstate == kRowNotBegun) reading.recordLine = line;
        const size_t length = size_t(end - at);
        if (csv_parse(&parser, begin + at, length, OnField, OnRecordEnd, &reading) != length) {
            const int error = csv_error(&parser);
            content.fault = error == CSV_EPARSE ? QuoteFault(line) : QString::fromUtf8(csv_strerror(error));
            csv_free(&parser);
            content.rows.clear();
            return content;
        }
        at = end;
    }
    // A quote still open at the end: the record it is in started on recordLine.
    if (csv_fini(&parser, OnField, OnRecordEnd, &reading) != 0) {
        content.fault = QuoteFault(reading.recordLine);
        content.rows.clear();
    }
    csv_free(&parser);
    return content;
}

QString ReadWholeFile(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    QString reason;
    if (QFileInfo(path).isDir()) reason = QStringLiteral("Is a directory");
    else if (!file.open(QIODevice::ReadOnly)) reason = file.errorString();
    else if (bytes) {
        *bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) reason = file.errorString();
    }
    if (reason.isEmpty()) return {};
    return QStringLiteral("无法读取文件%1：%2").arg(QDir::toNativeSeparators(path), reason);
}

TableFileContent ReadCsvFile(const QString& path)
{
    QByteArray bytes;
    if (QString fault = ReadWholeFile(path, &bytes); !fault.isEmpty()) return {std::move(fault), {}};
    return ReadCsvData(bytes);
}
