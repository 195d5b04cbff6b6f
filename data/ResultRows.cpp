#include "data/ResultRows.h"

#include "data/NumberText.h"

#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kBlockSize = std::size_t(1) << 20;
// The row number splits into a chunk (high bits) and a slot (low 16 bits): row 70000 is slot 4464
// of chunk 1.
constexpr int kIndexChunkBits = 16;
constexpr int kIndexChunk = 1 << kIndexChunkBits;
constexpr std::uint8_t kKindMask = 0x0f;
// Lies outside kKindMask, so a Bool keeps its value in the tag byte and needs no payload.
constexpr std::uint8_t kTrueFlag = 0x10;
// A varint carries 7 bits a byte, so 64 bits take up to ten bytes.
constexpr std::size_t kMaxVarint = 10;

using CellKind = CResultRows::CellKind;

// Writes the low 7 bits first, with the top bit set on every byte but the last: 300 becomes 0xAC
// 0x02. The caller must have reserved kMaxVarint bytes.
char* PutVarint(char* p, std::uint64_t v)
{
    while (v >= 0x80) {
        *p++ = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}

// Stops at the first byte with a clear top bit and has no other bound, so p must point at
// something PutVarint wrote. Returns the position just after it.
const char* GetVarint(const char* p, std::uint64_t& v)
{
    v = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<std::uint8_t>(*p++);
        v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return p;
    }
}

std::uint64_t ZigZag(std::int64_t v)
{
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

CellKind KindOf(const char* cell) { return static_cast<CellKind>(static_cast<std::uint8_t>(*cell) & kKindMask); }

std::size_t CellSize(const CResultRows::Cell& c)
{
    switch (c.kind) {
    case CellKind::Null:
    case CellKind::Bool: return 1;
    case CellKind::Integer: return 1 + kMaxVarint;
    case CellKind::Real:
    case CellKind::Date: return 1 + sizeof(double);
    case CellKind::Text:
    case CellKind::Bytes: return 1 + kMaxVarint + c.size;
    }
    return 1;
}

char* PutCell(char* p, const CResultRows::Cell& c)
{
    auto tag = static_cast<std::uint8_t>(c.kind);
    if (c.kind == CellKind::Bool && c.integer != 0) tag |= kTrueFlag;
    *p++ = static_cast<char>(tag);
    switch (c.kind) {
    case CellKind::Null:
    case CellKind::Bool: break;
    case CellKind::Integer: p = PutVarint(p, ZigZag(c.integer)); break;
    case CellKind::Real:
    case CellKind::Date:
        std::memcpy(p, &c.real, sizeof(double));
        p += sizeof(double);
        break;
    case CellKind::Text:
    case CellKind::Bytes:
        p = PutVarint(p, c.size);
        if (c.size) std::memcpy(p, c.data, c.size);
        p += c.size;
        break;
    }
    return p;
}

const char* SkipCell(const char* p)
{
    const CellKind kind = KindOf(p++);
    std::uint64_t v = 0;
    switch (kind) {
    case CellKind::Null:
    case CellKind::Bool: return p;
    case CellKind::Integer: return GetVarint(p, v);
    case CellKind::Real:
    case CellKind::Date: return p + sizeof(double);
    case CellKind::Text:
    case CellKind::Bytes: p = GetVarint(p, v); return p + v;
    }
    return p;
}

std::int64_t IntegerOf(const char* cell)
{
    std::uint64_t v = 0;
    GetVarint(cell + 1, v);
    return UnZigZag(v);
}

double RealOf(const char* cell)
{
    double v = 0;
    std::memcpy(&v, cell + 1, sizeof(double));
    return v;
}

// The bytes of a text or bytes cell.
const char* BytesOf(const char* cell, std::size_t& size)
{
    // The pointer handed back leads into the stored block; nothing is copied and no terminating
    // zero follows, so size is needed.
    std::uint64_t n = 0;
    const char* p = GetVarint(cell + 1, n);
    size = static_cast<std::size_t>(n);
    return p;
}

enum class CellFormat { Integer, Real, Long, Text };

// Two decimals; a difference of stored amounts that is zero but for the binary
// remainder reads "0.00", not "-0.00".
QString RealText(double value)
{
    QString text = FormatFixed(value, 2);
    if (text == u"-0.00") text.remove(0, 1);
    return text;
}

CellFormat FormatOfType(int adoType)
{
    switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adBigInt: return CellFormat::Integer;
    case adSingle:
    case adDouble:
    case adDecimal:
    case adNumeric: return CellFormat::Real;
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adUnsignedBigInt: return CellFormat::Long;
    default: return CellFormat::Text;
    }
}

}  // namespace

QString Utf8ToText(const char* data, std::size_t size)
{
    // QString::fromUtf8 would drop a leading U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, static_cast<qsizetype>(size)));
}

int CResultRows::AdoTypeOfKind(CellKind kind)
{
    switch (kind) {
    case CellKind::Null: return adEmpty;
    // The provider reports integer columns, sums and counts as 32-bit integers.
    case CellKind::Integer: return adInteger;
    case CellKind::Real: return adDouble;
    case CellKind::Text: return adVarChar;
    case CellKind::Bytes: return adVarBinary;
    case CellKind::Bool: return adBoolean;
    case CellKind::Date: return adDBTimeStamp;
    }
    return adEmpty;
}

CResultRows::CResultRows(std::vector<QString> columnNames)
    : m_columnNames(std::move(columnNames)), m_valueTypes(m_columnNames.size(), adEmpty),
      m_declaredTypes(m_columnNames.size(), adEmpty), m_nUntyped(static_cast<int>(m_columnNames.size()))
{}

CResultRows::~CResultRows() = default;

// May come before or after the rows, because ColumnType consults the declared type only when
// asked. An unknown column is ignored.
void CResultRows::SetDeclaredType(int column, int adoType)
{
    if (column >= 0 && column < ColumnCount()) m_declaredTypes[static_cast<size_t>(column)] = adoType;
}

// Takes one cell for each column. Whatever can throw runs before the row is written or counted, so
// a failed append leaves the earlier rows and the row count as they were.
void CResultRows::AppendRow(const Cell* cells)
{
    const int columns = ColumnCount();
    std::size_t need = 0;
    for (int c = 0; c < columns; ++c) need += CellSize(cells[c]);
    if (m_nRows == std::numeric_limits<int>::max()) throw std::bad_alloc();
    // The comparison with m_index.size() matters after a failed append: the chunk may already be
    // there from the attempt whose block allocation threw, and must not be added twice.
    if ((m_nRows & (kIndexChunk - 1)) == 0 && (m_nRows >> kIndexChunkBits) == static_cast<int>(m_index.size())) {
        std::unique_ptr<const char*[]> chunk(new const char*[kIndexChunk]);
        m_index.push_back(std::move(chunk));
    }
    // A row never spans two blocks; a row larger than a block gets a block of its own.
    if (static_cast<std::size_t>(m_pEnd - m_pFree) < need) {
        // The unused tail of the previous block is given up, as writing goes on only in the newest
        // one.
        const std::size_t size = std::max(kBlockSize, need);
        std::unique_ptr<char[]> block(new char[size]);  // left uninitialised: untouched pages cost nothing
        m_blocks.push_back(std::move(block));
        m_pFree = m_blocks.back().get();
        m_pEnd = m_pFree + size;
    }
    char* p = m_pFree;
    for (int c = 0; c < columns; ++c) p = PutCell(p, cells[c]);
    // The first non-null value fixes a column's type and later values don't alter it. m_nUntyped
    // counts the columns still without one; at zero this scan is skipped for good.
    if (m_nUntyped > 0) {
        for (int c = 0; c < columns; ++c) {
            int& type = m_valueTypes[static_cast<size_t>(c)];
            if (type == adEmpty && cells[c].kind != CellKind::Null) {
                type = AdoTypeOfKind(cells[c].kind);
                --m_nUntyped;
            }
        }
    }
    m_index[static_cast<size_t>(m_nRows >> kIndexChunkBits)][m_nRows & (kIndexChunk - 1)] = m_pFree;
    // Moves on by the bytes really written, so the surplus in the CellSize estimate goes to the
    // next row.
    m_pFree = p;
    ++m_nRows;
}

QString CResultRows::ColumnName(int column) const
{
    if (column < 0 || column >= ColumnCount()) return {};
    return m_columnNames[static_cast<size_t>(column)];
}

// A type seen in the values wins over the declared one: a column declared adInteger whose first
// non-null cell is text reports adVarChar. The declared type shows only while the column has no
// values but nulls.
int CResultRows::ColumnType(int column) const
{
    if (column < 0 || column >= ColumnCount()) return adEmpty;
    const int type = m_valueTypes[static_cast<size_t>(column)];
    return type != adEmpty ? type : m_declaredTypes[static_cast<size_t>(column)];
}

// Cost grows with the column number, as every cell to the left is skipped. Gives nullptr outside
// the table, which callers must check.
const char* CResultRows::CellAt(int row, int column) const
{
    if (row < 0 || row >= m_nRows || column < 0 || column >= ColumnCount()) return nullptr;
    const char* p = m_index[static_cast<size_t>(row >> kIndexChunkBits)][row & (kIndexChunk - 1)];
    for (int c = 0; c < column; ++c) p = SkipCell(p);
    return p;
}

CResultRows::CellKind CResultRows::Kind(int row, int column) const
{
    const char* cell = CellAt(row, column);
    return cell ? KindOf(cell) : CellKind::Null;
}

void CResultRows::RowCells(int row, Cell* cells) const
{
    const char* p = CellAt(row, 0);
    for (int c = 0; p && c < ColumnCount(); ++c) {
        Cell& cell = cells[c];
        cell = {};
        cell.kind = KindOf(p);
        switch (cell.kind) {
        case CellKind::Null: break;
        case CellKind::Bool: cell.integer = (static_cast<std::uint8_t>(*p) & kTrueFlag) != 0; break;
        case CellKind::Integer: cell.integer = IntegerOf(p); break;
        case CellKind::Real:
        case CellKind::Date: cell.real = RealOf(p); break;
        case CellKind::Text:
        case CellKind::Bytes: cell.data = BytesOf(p, cell.size); break;
        }
        p = SkipCell(p);
    }
}

FieldValue CResultRows::ValueAt(const char* cell)
{
    std::size_t size = 0;
    switch (KindOf(cell)) {
    case CellKind::Null: return FieldValue::Null();
    case CellKind::Integer: {
        const std::int64_t v = IntegerOf(cell);
        // The width depends on the value, not the column: 2147483647 comes out as Int32 and
        // 2147483648 as Int64.
        return v >= INT_MIN && v <= INT_MAX ? FieldValue::Int32(static_cast<std::int32_t>(v)) : FieldValue::Int64(v);
    }
    case CellKind::Real: return FieldValue::Double(RealOf(cell));
    case CellKind::Date: return FieldValue::Date(RealOf(cell));
    case CellKind::Bool: return FieldValue::Bool((static_cast<std::uint8_t>(*cell) & kTrueFlag) != 0);
    case CellKind::Text: {
        const char* p = BytesOf(cell, size);
        return FieldValue::String(Utf8ToText(p, size));
    }
    case CellKind::Bytes: {
        const char* p = BytesOf(cell, size);
        // This constructor copies the bytes, so the value does not depend on the block.
        return FieldValue::Bytes(QByteArray(p, static_cast<qsizetype>(size)));
    }
    }
    return {};
}

FieldValue CResultRows::Value(int row, int column) const
{
    const char* cell = CellAt(row, column);
    return cell ? ValueAt(cell) : FieldValue();
}

QString CResultRows::FormatCell(int adoType, const FieldValue& value)
{
    switch (FormatOfType(adoType)) {
    case CellFormat::Integer: return QString::number(VariantToInt(value));
    case CellFormat::Real: return RealText(VariantToReal(value));
    case CellFormat::Long: return QString::number(static_cast<long>(VariantToInt(value)));
    case CellFormat::Text: break;
    }
    return VariantToText(value);
}

bool CResultRows::CellFen(const Cell& cell, int column, std::int64_t& fen) const
{
    const CellFormat format = FormatOfType(ColumnType(column));
    if (cell.kind == CellKind::Integer && format == CellFormat::Integer && cell.integer >= INT_MIN &&
        cell.integer <= INT_MAX) {
        fen = cell.integer * 100;
        return true;
    }
    if (cell.kind == CellKind::Real && format == CellFormat::Real && std::isfinite(cell.real) &&
        std::fabs(cell.real) < 1e12) {
        fen = HundredthsAsPrinted(cell.real);
        return true;
    }
    return false;
}

QString CResultRows::CellText(int row, int column) const
{
    const char* cell = CellAt(row, column);
    if (!cell) return {};
    const int type = ColumnType(column);
    const CellFormat format = FormatOfType(type);
    // The common cells straight from their bytes; the rest through the field value.
    switch (KindOf(cell)) {
    case CellKind::Text:
        if (format == CellFormat::Text) {
            std::size_t size = 0;
            const char* p = BytesOf(cell, size);
            return Utf8ToText(p, size);
        }
        break;
    case CellKind::Integer:
        if (format == CellFormat::Integer) {
            const std::int64_t v = IntegerOf(cell);
            if (v >= INT_MIN && v <= INT_MAX) return QString::number(v);
        }
        break;
    case CellKind::Real:
        if (format == CellFormat::Real) return RealText(RealOf(cell));
        break;
    default: break;
    }
    return FormatCell(type, ValueAt(cell));
}
