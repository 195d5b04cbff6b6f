#include "base/CsvText.h"

namespace {

// A sign, digits and at most one point between digits: what a spreadsheet reads as a number.
bool IsPlainNumber(const QString& text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    const qsizetype digits = i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
    if (i == digits) return false;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fraction = ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) ++i;
        if (i == fraction) return false;
    }
    return i == text.size();
}

bool StartsLikeFormula(const QString& text)
{
    if (text.isEmpty()) return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': return !IsPlainNumber(text);
    default: return false;
    }
}

}  // namespace

QString CsvField(const QString& cell)
{
    const QString text = StartsLikeFormula(cell) ? u'\'' + cell : cell;
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n')) return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray CsvBytes(const QStringList& headers, const std::vector<QStringList>& rows)
{
    QString text;
    const auto line = [&text](const QStringList& cells) {
        QStringList fields;
        for (const QString& cell : cells) fields << CsvField(cell);
        text += fields.join(u',') + QStringLiteral("\r\n");
    };
    line(headers);
    for (const QStringList& row : rows) line(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
