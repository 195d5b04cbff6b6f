#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// CSV as every writer of the program makes it, for a spreadsheet to open as it is.

// One field: a text that a spreadsheet would take for a formula (it starts with
// "=", "+", "-", "@", a tab or CR) gets a leading apostrophe, so it opens as the
// text it is; a number ("-12", "+3.50") stays a number. Quoted only when it holds
// a comma, a double quote, CR or LF, its quotes doubled.
QString CsvField(const QString& text);

// The headers and rows: UTF-8 with a byte order mark, commas, CRLF line ends.
QByteArray CsvBytes(const QStringList& headers, const std::vector<QStringList>& rows);
