#include "data/FieldValue.h"

#include "data/NumberText.h"

#include <QDateTime>

#include <climits>
#include <cmath>

namespace {

// Day 0 of the scale, so 1 January 1900 is day 2.
const QDate kOleEpoch(1899, 12, 30);

bool FitsInt32(std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1.
std::int32_t Low32Signed(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// 2.5 gives 3, while -2.7 gives -2, because -2.2 is cut toward zero. Results outside the 32-bit
// range stop at its ends.
std::int32_t RoundHalfUpTruncated(double v)
{
    // The value plus 0.5, the fraction then dropped toward zero.
    const double shifted = std::trunc(v + 0.5);
    // Written as a negation so that NaN, which fails every comparison, also ends here and never
    // reaches the cast.
    if (!(shifted >= INT_MIN)) return INT_MIN;
    if (shifted > INT_MAX) return INT_MAX;
    return static_cast<std::int32_t>(shifted);
}

// Currency and decimal values as a double, as the platform's variant conversion gives them.
double CurrencyOrDecimalToDouble(const FieldValue& v)
{
    // VT_CY counts ten-thousandths in the integer member, so 12345 is 1.2345; a decimal is read
    // from real.
    return v.vt == VT_CY ? static_cast<double>(v.integer) / 10000.0 : v.real;
}

// VariantChangeType to VT_I4 rounds half to even and fails outside the range.
bool CurrencyOrDecimalToInt(const FieldValue& v, std::int32_t* out)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4, whereas a VT_R8 of 2.5 becomes 3
    // in RoundHalfUpTruncated.
    const double r = std::nearbyint(CurrencyOrDecimalToDouble(v));
    if (!(r >= INT_MIN && r <= INT_MAX)) return false;
    *out = static_cast<std::int32_t>(r);
    return true;
}

QString CurrencyText(std::int64_t units)
{
    // Up to four decimals, trailing zeros dropped, no currency sign and no grouping.
    QString text = FormatFixed(static_cast<double>(units) / 10000.0, 4);
    while (text.endsWith(u'0')) text.chop(1);
    // The point stops the trimming of zeros, so whole amounts keep theirs: 1000000 units go from
    // 100.0000 to "100." and then to 100.
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

}  // namespace

double ToOleDate(const QDateTime& when)
{
    // For 29 December 1899, 06:00, days is -1 and the fraction 0.25, which gives -1.25.
    const qint64 days = kOleEpoch.daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from it, as OLE dates do.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime FromOleDate(double oleDate)
{
    // The dates of the platform: years 100 to 9999.
    constexpr double kFirstDay = -657434, kLastDay = 2958465;
    if (!std::isfinite(oleDate)) return {};
    // Truncating and then taking the distance without its sign mirrors ToOleDate: -1.25 splits
    // into day -1 and 0.25, that is 06:00 on 29 December 1899.
    const double whole = std::trunc(oleDate);
    if (whole < kFirstDay || whole > kLastDay) return {};
    const double fraction = std::fabs(oleDate - whole);
    // Seconds are what the text shows: round to the nearest one, so 14:07:09 never
    // becomes 14:07:08, and a rounded 24:00:00 is midnight of the next day.
    const auto seconds = static_cast<int>(std::llround(fraction * 86400.0));
    QDate date = kOleEpoch.addDays(static_cast<qint64>(whole));
    if (seconds >= 86400) date = date.addDays(1);
    if (date.year() > 9999) return {};  // the last second of 9999 rounded up
    // The remainder turns 86400 into 0, to match the day added above.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(seconds % 86400 * 1000), Qt::UTC);
}

FieldValue FieldValue::FromQVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return Null();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char: return Int32(value.toInt());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::LongLong:
    case QMetaType::Long: {
        const qlonglong v = value.toLongLong();
        return FitsInt32(v) ? Int32(static_cast<std::int32_t>(v)) : Int64(v);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        if (v <= static_cast<qulonglong>(INT_MAX)) return Int32(static_cast<std::int32_t>(v));
        FieldValue f(VT_UI8);
        f.integer = static_cast<std::int64_t>(v);
        return f;
    }
    case QMetaType::Double: return Double(value.toDouble());
    case QMetaType::Float: return Float(value.toFloat());
    case QMetaType::Bool: return Bool(value.toBool());
    case QMetaType::QDate: return Date(ToOleDate(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)));
    case QMetaType::QTime: return Date(value.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return Date(ToOleDate(QDateTime(dt.date(), dt.time(), Qt::UTC)));
    }
    case QMetaType::QByteArray: return Bytes(value.toByteArray());
    case QMetaType::QString: return String(value.toString());
    default: break;
    }
    if (value.canConvert<QString>()) return String(value.toString());
    return FieldValue(VT_UNKNOWN);
}

std::int32_t VariantToInt(const FieldValue& v, bool* ok)
{
    if (ok) *ok = true;
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return 0;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2: return static_cast<std::int16_t>(static_cast<std::uint16_t>(v.integer));
    case VT_I4:
    case VT_UI4:
    case VT_INT: return Low32Signed(v.integer);
    case VT_R4:
    case VT_R8: return RoundHalfUpTruncated(v.real);
    case VT_CY:
    case VT_DECIMAL: {
        std::int32_t out = 0;
        if (!CurrencyOrDecimalToInt(v, &out)) {
            if (ok) *ok = false;
            return 0;
        }
        return out;
    }
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR: return LeadingInteger(v.text);
    case VT_I1:
    case VT_UI1: return static_cast<std::uint8_t>(v.integer);
    default: return 0;
    }
}

double VariantToReal(const FieldValue& v, bool* ok)
{
    if (ok) *ok = true;
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return 0.0;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return static_cast<std::int16_t>(static_cast<std::uint16_t>(v.integer));
    case VT_I4:
    case VT_UI4:
    case VT_INT: return Low32Signed(v.integer);
    case VT_R4:
    case VT_R8: return v.real;
    case VT_CY:
    case VT_DECIMAL: return CurrencyOrDecimalToDouble(v);
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR: return LeadingReal(v.text);
    case VT_I1:
    case VT_UI1: return static_cast<std::uint8_t>(v.integer);
    default: return 0.0;
    }
}

QString VariantToText(const FieldValue& v)
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return QString();
    case VT_I2: return QString::number(static_cast<std::int16_t>(static_cast<std::uint16_t>(v.integer)));
    case VT_I4: return QString::number(Low32Signed(v.integer));
    case VT_R4: return FormatFixed(static_cast<double>(static_cast<float>(v.real)), 4);
    case VT_R8: return FormatFixed(v.real, 8);
    case VT_CY: return CurrencyText(v.integer);
    case VT_DATE: return FromOleDate(v.real).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR: return v.text;
    case VT_BOOL: return v.integer != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case VT_DECIMAL: return FormatFixed(v.real, 8);
    case VT_I1:
    case VT_UI1: return QString::number(static_cast<std::uint8_t>(v.integer));
    case VT_UI2: return QString::number(static_cast<std::uint16_t>(v.integer));
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return QString::number(Low32Signed(v.integer));
    case VT_I8:
    case VT_UI8: return QString::number(Low32Signed(v.integer));
    case VT_VOID: return QString::asprintf("%8x", static_cast<unsigned>(v.integer));
    case VT_BLOB:
    case VT_BLOB_OBJECT:
    case VT_ARRAY_UI1: return QStringLiteral("[BLOB]");
    default: return QStringLiteral("UN_KNOW");
    }
}

AdoDataType AdoTypeOfMetaType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    // The provider reports integer columns, sums and counts as 32-bit integers.
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULongLong:
    case QMetaType::ULong: return adInteger;
    // Single-precision values read as doubles, as the native engines read them.
    case QMetaType::Double:
    case QMetaType::Float: return adDouble;
    case QMetaType::Bool: return adBoolean;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return adDBTimeStamp;
    case QMetaType::QByteArray: return adVarBinary;
    case QMetaType::UnknownType: return adEmpty;
    default: return adVarChar;  // any other value reads as its text
    }
}
