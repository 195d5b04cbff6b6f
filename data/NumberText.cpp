#include "data/NumberText.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

bool IsCSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The ASCII prefix that strtod may look at; anything else ends a number anyway.
std::string AsciiPrefix(QStringView text)
{
    // strtod needs a terminated char string; stopping at the first code unit from 0x80 up keeps
    // every cast to char exact.
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c.unicode() >= 0x80) break;
        out.push_back(static_cast<char>(c.unicode()));
    }
    return out;
}

}  // namespace

int LeadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // One past INT_MAX is the ceiling because it is the magnitude of INT_MIN: "-99999999999"
        // stops at 2147483648 and becomes -2147483648, while the same digits without the sign end
        // as 2147483647. Clamping in each round also keeps long long from overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

double LeadingReal(QStringView text)
{
    // atof is strtod; only the decimal point must not follow the process locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string s = AsciiPrefix(text);
    return strtod_l(s.c_str(), nullptr, cLocale);
}

std::optional<double> ParseDecimalNumber(QStringView text)
{
    qsizetype i = 0, end = text.size();
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    const QStringView core = text.mid(i, end - i);

    qsizetype j = 0;
    if (j < core.size() && (core[j] == u'+' || core[j] == u'-')) ++j;
    int digits = 0, points = 0;
    for (qsizetype k = j; k < core.size(); ++k) {
        if (IsDigit(core[k]))
            ++digits;
        else if (core[k] == u'.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    // A whole number of up to 15 digits is exact in a double: no need for strtod.
    if (points == 0 && digits <= 15) {
        long long whole = 0;
        for (qsizetype k = j; k < core.size(); ++k) whole = whole * 10 + (core[k].unicode() - u'0');
        const double value = static_cast<double>(whole);
        return core[0] == u'-' ? -value : value;
    }
    const double value = LeadingReal(core);
    // Too large for a double is no number; too small for a normal one reads as 0.
    if (!std::isfinite(value)) return std::nullopt;
    if (std::fabs(value) < DBL_MIN) return std::copysign(0.0, value);
    return value;
}

QString TrimCWhiteSpace(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsCSpace(text[begin])) ++begin;
    while (end > begin && IsCSpace(text[end - 1])) --end;
    return text.mid(begin, end - begin).toString();
}

QString FormatFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with sign and point that leaves 89
    // places for decimals. Beyond that to_chars reports an error and the result is a null string.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString FormatShortest(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<int> WholeNumber(QStringView text)
{
    const QString t = TrimCWhiteSpace(text);
    qsizetype i = 0;
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+')) i = 1;
    if (i == t.size()) return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
        value = value * 10 + (t[i].unicode() - u'0');
        // Stops before long long can overflow, yet lets 2147483648 through for the minus sign; the
        // check after the loop refuses it when positive.
        if (value > 1LL + std::numeric_limits<int>::max()) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

std::int64_t HundredthsAsPrinted(double value)
{
    // Below 1e12 the double product is off by at most 1/64, so only near a half does
    // the exact product decide; a long double holds it exactly.
    const double product = value * 100.0;
    std::int64_t whole = static_cast<std::int64_t>(product);
    const double rest = product - static_cast<double>(whole);
    if (std::fabs(std::fabs(rest) - 0.5) > 0.1) return whole + (rest > 0.5 ? 1 : rest < -0.5 ? -1 : 0);
    static_assert(std::numeric_limits<long double>::digits >= 64, "a double times 100 held exactly");
    const long double exact = static_cast<long double>(value) * 100.0L;
    whole = static_cast<std::int64_t>(exact);
    const long double exactRest = exact - static_cast<long double>(whole);
    if (exactRest > 0.5L || (exactRest == 0.5L && (whole & 1))) return whole + 1;
    if (exactRest < -0.5L || (exactRest == -0.5L && (whole & 1))) return whole - 1;
    return whole;
}
