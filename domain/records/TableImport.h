#pragma once
#include "domain/records/CsvReader.h"
#include "domain/records/Schema.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CDbConnection;

// The rows of a .csv, .xls, .xlsx or .ods file. A CSV is read here (CsvReader);
// a workbook's first sheet through a hidden office of its own, ended after the
// read. Refused files say why in fault.
TableFileContent ReadTableFile(const QString& path);

// One data row of an import file, checked against its table.
struct ImportRow {
    int line = 0;         // where the row starts in the file (of a workbook: the sheet row)
    QStringList values;   // one per table column, in table order, as they would be stored
    QStringList reasons;  // why the row cannot be stored; empty for a good row

    bool IsGood() const { return reasons.isEmpty(); }
    // "第N行：" and the reasons joined by "；".
    QString Message() const;
};

// Adds the rows of a file to 员工 or 考勤; never changes a row there is. The file
// names every column of the table once in its first row, in any order; every
// other row is checked by the table's rules and against what the database holds
// (employee numbers, lookup names, months already recorded), so that the rows
// found good are the rows the database takes.
class CTableImport {
public:
    // The tables rows can be imported into: 员工 and 考勤.
    static const TableDef* ImportTable(const QString& name);

    CTableImport(CDbConnection& connection, const TableDef& table);

    // Reads and checks the file; false when the file is refused as a whole (Fault()).
    bool Check(const QString& path);
    // The same over rows already read (the header first).
    bool Check(TableFileContent content);

    const TableDef& Table() const { return m_table; }
    QStringList ColumnNames() const;
    const QString& Fault() const { return m_fault; }
    const std::vector<ImportRow>& Rows() const { return m_rows; }
    int GoodCount() const { return m_nGood; }
    int BadCount() const { return static_cast<int>(m_rows.size()) - m_nGood; }

    // Stores exactly the good rows, in one transaction with one prepared insert,
    // each with its 操作日志 add.
    // False, with nothing stored and Fault() "数据库拒绝写入，未导入任何数据：<message>",
    // when the database refuses.
    bool StoreGoodRows();
    // After storing attendance: the employees and months whose salary is stored
    // already, to be computed again; empty when there are none.
    QString PaidMonthsNotice() const;

    // Checks of a row beyond the columns' types, on the rows that pass those: the
    // reasons, empty for a good row. For tables whose rules live above this layer.
    void SetRowCheck(std::function<QStringList(const QStringList& values)> check) { m_rowCheck = std::move(check); }

private:
    bool IsAttendance() const { return qstrcmp(m_table.name, "考勤") == 0; }
    // The checks of new attendance beyond its columns' types.
    void CheckAttendanceRanges(ImportRow& row) const;
    void NotePaidMonths(const std::vector<StatementParams>& rows);
    struct Lookups;
    bool ReadLookups(Lookups& lookups);
    bool MapHeader(const TableFileRow& header, std::vector<int>& cellOfColumn);
    void CheckRow(ImportRow& row, const Lookups& lookups);

    CDbConnection& m_connection;
    const TableDef& m_table;
    QString m_fault;
    std::vector<ImportRow> m_rows;
    int m_nGood = 0;
    QStringList m_paidMonths;
    std::function<QStringList(const QStringList&)> m_rowCheck;
};
