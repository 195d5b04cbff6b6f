// The conversion rules: numbers read from text, numbers written as text, and
// field values of every kind made into numbers and text.
#include "FuzzSupport.h"

#include "data/FieldValue.h"
#include "data/NumberText.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <locale.h>

namespace {

const VarType kAllKinds[] = {
    VT_EMPTY, VT_NULL,     VT_I2,    VT_I4,          VT_R4,        VT_R8,      VT_CY,      VT_DATE,
    VT_BSTR,  VT_DISPATCH, VT_ERROR, VT_BOOL,        VT_VARIANT,   VT_UNKNOWN, VT_DECIMAL, VT_I1,
    VT_UI1,   VT_UI2,      VT_UI4,   VT_I8,          VT_UI8,       VT_INT,     VT_UINT,    VT_VOID,
    VT_LPSTR, VT_LPWSTR,   VT_BLOB,  VT_BLOB_OBJECT, VT_ARRAY_UI1,
};

locale_t CLocale()
{
    // Created once and never freed. A fixed "C" locale keeps the reference reading independent of
    // the locale the process runs in.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// What C's own functions see of the text: its ASCII characters up to the first other one.
std::string AsciiPrefix(const QString& text)
{
    std::string out;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) break;
        out.push_back(static_cast<char>(c.unicode()));
    }
    return out;
}

// Compares bit patterns, so 0.0 and -0.0 differ, while two NaNs count as equal whatever their
// payload.
bool SameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The largest gap between |v| and its neighbours.
double Ulp(double v)
{
    const double a = std::fabs(v);
    return std::nextafter(a, HUGE_VAL) - a;
}

void CheckShortest(double value)
{
    const QString text = FormatShortest(value);
    // The shortest text must lose nothing: reading it back gives the same bits, the sign of zero
    // included.
    FUZZ_CHECK(SameDouble(LeadingReal(text), value));
    // Without an exponent it is also a statement number, of the same value.
    if (std::isfinite(value) && !text.contains(u'e') && std::fabs(value) >= DBL_MIN) {
        const std::optional<double> number = ParseDecimalNumber(text);
        FUZZ_CHECK(number && *number == value);
    }
}

void CheckTextRules(const QString& text)
{
    // atol: C's own reading, held to 32 bits.
    const long long c = strtoll_l(AsciiPrefix(text).c_str(), nullptr, 10, CLocale());
    // strtoll stops at its own 64-bit limits and the clamp narrows that to 32 bits: "3000000000"
    // must give 2147483647.
    FUZZ_CHECK(LeadingInteger(text) == std::clamp<long long>(c, INT_MIN, INT_MAX));

    const double real = LeadingReal(text);
    CheckShortest(real);

    // At least one digit is required, so "1." and ".5" match but "." and "1e5" do not. The \z
    // refuses a final newline, which $ would let through.
    static const QRegularExpression decimal(QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[ \\t]*\\z"));
    const std::optional<double> number = ParseDecimalNumber(text);
    const bool ascii = AsciiPrefix(text).size() == static_cast<size_t>(text.size());
    if (!ascii || !decimal.match(text).hasMatch()) {
        FUZZ_CHECK(!number);
    } else if (!std::isfinite(real)) {
        // Well-formed digits can still overflow, as a 1 with 400 zeros does; such text must be
        // refused, not returned as infinity.
        FUZZ_CHECK(!number);
    } else {
        FUZZ_CHECK(number);
        // Below the smallest normal double the parser must give zero with the sign kept; from
        // there up it must agree with LeadingReal to the bit.
        FUZZ_CHECK(std::fabs(real) < DBL_MIN ? *number == 0 && std::signbit(*number) == std::signbit(real)
                                             : SameDouble(*number, real));
    }
}

void CheckField(const FieldValue& v)
{
    bool intOk = false, realOk = false;
    const std::int32_t i = VariantToInt(v, &intOk);
    const double r = VariantToReal(v, &realOk);
    const QString text = VariantToText(v);
    FUZZ_CHECK(realOk);
    FUZZ_CHECK(intOk || v.vt == VT_CY || v.vt == VT_DECIMAL);
    if (!intOk) FUZZ_CHECK(i == 0);

    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: FUZZ_CHECK(i == 0 && r == 0 && text.isEmpty()); break;
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
        FUZZ_CHECK(i == LeadingInteger(v.text) && SameDouble(r, LeadingReal(v.text)) && text == v.text);
        break;
    case VT_I2:
    case VT_I4:
    case VT_I1:
    case VT_UI1: FUZZ_CHECK(r == i && LeadingInteger(text) == i && text == QString::number(i)); break;
    case VT_R4:
    case VT_R8: {
        // Plus one half, then toward zero (so -2 gives -1) within reach, else held at the limits.
        if (std::isnan(v.real))
            FUZZ_CHECK(i == INT_MIN);
        else if (v.real >= INT_MAX)
            FUZZ_CHECK(i == INT_MAX);
        else if (v.real <= INT_MIN - 1.0)
            FUZZ_CHECK(i == INT_MIN);
        else
            FUZZ_CHECK(std::fabs(i - v.real) < 1.5 && (v.real < 0 || std::fabs(i - v.real) <= 0.5));
        if (v.vt == VT_R8) {
            FUZZ_CHECK(SameDouble(r, v.real));
            const double back = LeadingReal(text);
            if (std::isfinite(v.real))
                FUZZ_CHECK(std::fabs(back - v.real) <= 5e-9 + 2 * Ulp(v.real));
            else
                FUZZ_CHECK(SameDouble(back, v.real) || (std::isnan(back) && std::isnan(v.real)));
        }
        break;
    }
    case VT_CY: {
        const double amount = static_cast<double>(v.integer) / 10000.0;
        FUZZ_CHECK(r == amount);
        FUZZ_CHECK(std::fabs(LeadingReal(text) - amount) <= 5e-5 + 2 * Ulp(amount));
        if (intOk)
            FUZZ_CHECK(std::fabs(i - amount) <= 0.5);
        else
            FUZZ_CHECK(!(std::nearbyint(amount) >= INT_MIN && std::nearbyint(amount) <= INT_MAX));
        break;
    }
    case VT_DATE: {
        const QDateTime when = FromOleDate(v.real);
        FUZZ_CHECK(when.isValid() != text.isEmpty());
        if (when.isValid()) {
            static const QRegularExpression shape(
                QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\z"));
            FUZZ_CHECK(shape.match(text).hasMatch());
            // The text's moment gives the same text again.
            FUZZ_CHECK(VariantToText(FieldValue::Date(ToOleDate(when))) == text);
        }
        break;
    }
    case VT_BOOL: FUZZ_CHECK(text == (v.integer ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))); break;
    case VT_BLOB:
    case VT_BLOB_OBJECT:
    case VT_ARRAY_UI1: FUZZ_CHECK(i == 0 && r == 0 && text == QStringLiteral("[BLOB]")); break;
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::uint8_t flags = in.Byte();
    const double real = in.Raw<double>();
    const std::int64_t integer = in.Raw<std::int64_t>();
    const int otherKind = in.Raw<int>();
    const QString text = FuzzText(in.Rest(), flags & 1);

    CheckTextRules(text);
    CheckShortest(real);
    FUZZ_CHECK(!FormatFixed(real, 2).isEmpty());

    for (VarType kind : kAllKinds) {
        FieldValue v(kind);
        v.integer = integer;
        // A single-precision kind holds what a float can.
        v.real = kind == VT_R4 && std::isfinite(real)
                     ? static_cast<float>(std::clamp(real, -double(FLT_MAX), double(FLT_MAX)))
                     : real;
        v.text = text;
        CheckField(v);
    }
    FieldValue other(static_cast<VarType>(otherKind));
    other.integer = integer;
    other.real = real;
    other.text = text;
    VariantToInt(other);
    VariantToReal(other);
    VariantToText(other);
    return 0;
}
