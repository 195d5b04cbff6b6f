#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

// A field value as the database provider hands it over: a kind and its payload.
// The kinds and their codes are those of OLE Automation variants, because the
// conversion rules below are defined on them.
enum VarType : int {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_BLOB = 65,
    VT_BLOB_OBJECT = 70,
    VT_ARRAY_UI1 = 0x2011,
};

// Column data types as the provider reports them (ADO DataTypeEnum).
enum AdoDataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adNumeric = 131,
    adChar = 129,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adVarBinary = 204,
};

struct FieldValue
{
    FieldValue() = default;
    explicit FieldValue(VarType kind) : vt(kind) {}

    VarType vt = VT_EMPTY;
    std::int64_t integer = 0;  // integer kinds, VT_BOOL, VT_CY (in 1/10000), VT_VOID, VT_DECIMAL (scaled)
    double real = 0.0;         // VT_R4, VT_R8, VT_DATE, VT_DECIMAL
    QString text;              // string kinds
    QByteArray bytes;          // blobs

    static FieldValue Null() { return FieldValue(VT_NULL); }
    static FieldValue Int32(std::int32_t v)
    {
        FieldValue f(VT_I4);
        f.integer = v;
        return f;
    }
    static FieldValue Int64(std::int64_t v)
    {
        FieldValue f(VT_I8);
        f.integer = v;
        return f;
    }
    static FieldValue Double(double v)
    {
        FieldValue f(VT_R8);
        f.real = v;
        return f;
    }
    static FieldValue Float(float v)
    {
        FieldValue f(VT_R4);
        f.real = v;
        return f;
    }
    static FieldValue String(const QString& v)
    {
        FieldValue f(VT_BSTR);
        f.text = v;
        return f;
    }
    static FieldValue Bool(bool v)
    {
        FieldValue f(VT_BOOL);
        f.integer = v ? -1 : 0;
        return f;
    }
    static FieldValue Date(double oleDate)
    {
        FieldValue f(VT_DATE);
        f.real = oleDate;
        return f;
    }
    static FieldValue Bytes(const QByteArray& v)
    {
        FieldValue f(VT_ARRAY_UI1);
        f.bytes = v;
        return f;
    }
    static FieldValue OfKind(VarType vt, std::int64_t integer)
    {
        FieldValue f{vt};
        f.integer = integer;
        return f;
    }

    // The kind the Windows provider gives for a value of the Qt drivers: integers
    // as 32-bit when they fit, every NULL as the NULL kind.
    static FieldValue FromQVariant(const QVariant& value);
};

// Days since 30 December 1899, the fraction being the time of day.
double ToOleDate(const QDateTime& when);
// Rounded to the nearest second; invalid for NaN, infinities and days outside
// the years 100 to 9999.
QDateTime FromOleDate(double oleDate);

// The conversion rules: the only ways in which field values become numbers or text.
std::int32_t VariantToInt(const FieldValue& value, bool* ok = nullptr);
double VariantToReal(const FieldValue& value, bool* ok = nullptr);
QString VariantToText(const FieldValue& value);

// The ADO data type that a column holding values of this Qt type reports
// (Qt SQL values of the ODBC provider).
AdoDataType AdoTypeOfMetaType(QMetaType type);
