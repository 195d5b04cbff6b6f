#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One row of a table file as it stands: where it starts and its cells.
struct TableFileRow
{
    int line = 0;  // the file line where the row starts (of a workbook: the sheet row), from 1
    QStringList cells;
};

// What a table file holds, or why it cannot be read.
struct TableFileContent
{
    QString fault;                   // empty when the file was read
    std::vector<TableFileRow> rows;  // in file order; blank lines give no row
};

// A CSV file: UTF-8 with or without a byte-order mark, fields separated by
// commas, a field in double quotes may hold commas, line breaks and "" for a
// quote; lines end in CRLF or LF. Read by libcsv in strict mode, so a stray or
// missing quote refuses the file ("第N行：引号不成对"), as do bytes that are not
// UTF-8 ("第N行：不是UTF-8文本，请另存为“CSV UTF-8”").
TableFileContent ReadCsvFile(const QString& path);
TableFileContent ReadCsvData(const QByteArray& bytes);

// Takes each row as it is read; false stops the reading.
using TableRowSink = std::function<bool(TableFileRow& row)>;
// The same, a row at a time, reading the file in blocks so that memory does not
// grow with it. The fault is empty when the whole file was read (or the sink
// stopped it); rows given before a fault was found were given.
QString StreamCsvFile(const QString& path, const TableRowSink& sink);
QString StreamCsvData(const QByteArray& bytes, const TableRowSink& sink);

// Empty when the file can be read, with its bytes when asked for; otherwise
// "无法读取文件<path>：<reason>".
QString ReadWholeFile(const QString& path, QByteArray* bytes = nullptr);
