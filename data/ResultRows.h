#pragma once
#include "data/FieldValue.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Decodes database text: invalid bytes become U+FFFD and a leading U+FEFF stays,
// so every stored character comes back as it was.
QString Utf8ToText(const char* data, std::size_t size);

// The rows of one result, copied from the engine into a few large blocks: per
// cell a kind tag and its payload (an integer, a double, or a length and bytes),
// per row one entry in an index of row starts. Field values and texts are made
// only when a cell is read, so a large result costs little more than its bytes.
// Filled once by the engine that ran the statement, then only read.
class CResultRows
{
public:
    enum class CellKind : std::uint8_t { Null, Integer, Real, Text, Bytes, Bool, Date };

    // One cell as the engine hands it over; text and bytes are borrowed until AppendRow returns.
    struct Cell
    {
        CellKind kind = CellKind::Null;
        std::int64_t integer = 0;  // Integer; Bool as 0 or 1
        double real = 0.0;         // Real; Date as an OLE date
        const char* data = nullptr;
        std::size_t size = 0;  // Text (UTF-8) and Bytes
    };

    explicit CResultRows(std::vector<QString> columnNames);
    CResultRows(const CResultRows&) = delete;
    CResultRows& operator=(const CResultRows&) = delete;
    ~CResultRows();

    // The type a column reports when none of its values says more (the declared
    // or server type); adEmpty when there is none.
    void SetDeclaredType(int column, int adoType);
    // Copies one row of ColumnCount() cells. Throws std::bad_alloc when memory runs out.
    void AppendRow(const Cell* cells);

    int RowCount() const { return m_nRows; }
    int ColumnCount() const { return static_cast<int>(m_columnNames.size()); }
    QString ColumnName(int column) const;
    // The column's ADO data type: the kind of its first non-NULL value, else the
    // declared type.
    int ColumnType(int column) const;

    CellKind Kind(int row, int column) const;
    // Every cell of a row as stored, ColumnCount() of them; text and bytes point
    // into the rows (for copying values on without converting them).
    void RowCells(int row, Cell* cells) const;
    // The field as the provider would give it: an integer as 32 bits when it fits.
    FieldValue Value(int row, int column) const;
    // The field formatted by its column's data type, as a list cell shows it.
    QString CellText(int row, int column) const;
    // A number cell (from RowCells) of the column in whole fen, exactly as its CellText reads, made
    // without the text; false where only the text tells.
    bool CellFen(const Cell& cell, int column, std::int64_t& fen) const;

    // The ADO data type of a column of values of this kind (adEmpty for NULL).
    static int AdoTypeOfKind(CellKind kind);
    // A value formatted by a column's data type ("%d", "%.2f", "%ld" or its text).
    static QString FormatCell(int adoType, const FieldValue& value);

private:
    const char* CellAt(int row, int column) const;
    static FieldValue ValueAt(const char* cell);

    std::vector<QString> m_columnNames;
    std::vector<int> m_valueTypes;  // from the first non-NULL value; adEmpty until then
    std::vector<int> m_declaredTypes;
    int m_nUntyped;  // columns still without a value type

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_pFree = nullptr;  // next free byte of the last block
    char* m_pEnd = nullptr;
    std::vector<std::unique_ptr<const char*[]>> m_index;  // row starts, in chunks
    int m_nRows = 0;
};
