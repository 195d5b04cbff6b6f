#pragma once
#include "data/StatementParams.h"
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
struct ImportRow
{
    int line = 0;         // where the row starts in the file (of a workbook: the sheet row)
    QStringList values;   // one per table column, in table order, as they would be stored
    QStringList profile;  // 员工: the optional profile columns (ProfileImportColumns), empty when none
    QStringList reasons;  // why the row cannot be stored; empty for a good row

    bool IsGood() const { return reasons.isEmpty(); }
    // "第N行：" and the reasons joined by "；".
    QString Message() const;
};

// Adds the rows of a file to 员工, 考勤 or 劳动合同; never changes a row there is. The file
// names every column of the table once in its first row, in any order (for 员工
// also any of the profile columns, stored in 员工档案 with the profile's checks); every
// other row is checked by the table's rules and against what the database holds
// (employee numbers, lookup names, months already recorded), so that the rows
// found good are the rows the database takes.
class CTableImport
{
public:
    // The tables rows can be imported into: 员工, 考勤 and 劳动合同.
    static const TableDef* ImportTable(const QString& name);
    // The profile columns an employee file may add: 身份证号, 出生日期, 入职日期,
    // 参加工作日期, 联系电话, 银行账号.
    static const QStringList& ProfileImportColumns();

    CTableImport(CDbConnection& connection, const TableDef& table);

    // Reads and checks the file, a row at a time; false when the file is refused
    // as a whole (Fault()). Good rows are kept as compact UTF-8 texts, so that a
    // file of a million rows fits in a few hundred megabytes.
    bool Check(const QString& path);
    // The same over rows already read (the header first).
    bool Check(TableFileContent content);

    const TableDef& Table() const { return m_table; }
    QStringList ColumnNames() const;
    const QString& Fault() const { return m_fault; }
    // Every row checked, good or bad, in file order.
    size_t RowCount() const { return m_index.size(); }
    ImportRow Row(size_t index) const;
    int GoodCount() const { return static_cast<int>(m_index.size() - m_badRows.size()); }
    int BadCount() const { return static_cast<int>(m_badRows.size()); }
    // The bad rows, in file order.
    const std::vector<ImportRow>& BadRows() const { return m_badRows; }

    // Stores exactly the good rows, in one transaction with one prepared insert
    // that binds them one by one from their kept texts, each with its 操作日志 add
    // (and the employees' profiles in 员工档案, logged alike). False, with nothing stored
    // and Fault() "数据库拒绝写入，未导入任何数据：<message>" when the database
    // refuses, or the words of the fault class ("数据库服务器没有响应，未导入任何数据")
    // when it cannot take the rows at all.
    bool StoreGoodRows();
    // After storing attendance: the employees and months whose salary is stored
    // already, to be computed again; empty when there are none.
    QString PaidMonthsNotice() const;

    // Checks of a row beyond the columns' types, on the rows that pass those: the
    // reasons, empty for a good row; it may put values in their stored form. For
    // tables whose rules live above this layer.
    void SetRowCheck(std::function<QStringList(QStringList& values)> check) { m_rowCheck = std::move(check); }

private:
    bool IsAttendance() const { return qstrcmp(m_table.name, "考勤") == 0; }
    // The checks of new attendance beyond its columns' types.
    void CheckAttendanceRanges(ImportRow& row) const;
    void NotePaidMonths(const std::vector<size_t>& good);
    struct Lookups;
    struct Checking;
    bool CheckRows(const std::function<QString(const TableRowSink&)>& read);
    bool ReadLookups(Lookups& lookups);
    bool MapHeader(const TableFileRow& header, std::vector<int>& cellOfColumn);
    void CheckRow(ImportRow& row, const Lookups& lookups);
    // The checks of the profile and contract dialogs, against the database and the good rows before.
    void CheckPersonRow(ImportRow& row, const Lookups& lookups) const;
    // A good row's ID number or contract, for the rows after it.
    void NotePersonRow(const ImportRow& row, Lookups& lookups) const;
    void CheckDataRow(const TableFileRow& source, Checking& checking);
    void Keep(ImportRow row);

    struct Entry
    {
        int line;
        int bad;           // index into m_badRows; -1 for a good row
        qsizetype offset;  // a good row's values in m_goodValues
    };

    CDbConnection& m_connection;
    const TableDef& m_table;
    QString m_fault;
    std::vector<Entry> m_index;
    std::vector<ImportRow> m_badRows;
    // The good rows' values in UTF-8, each ended by a NUL (a good value holds none);
    // of 员工 with profile columns, each row's profile values follow, empty when it has none.
    QByteArray m_goodValues;
    std::vector<int> m_profileCells;  // the file's cell of each profile column; -1 when absent; empty when none
    QStringList m_paidMonths;
    std::function<QStringList(QStringList&)> m_rowCheck;
};
