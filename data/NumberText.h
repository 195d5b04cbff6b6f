#pragma once
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The few ways in which the program reads numbers from text and writes them as
// text. All of them ignore the process locale: a point is always the decimal point.

// C's atol: leading white space, an optional sign, digits up to the first other
// character; 0 without digits. Saturates at the limits of a 32-bit integer.
int LeadingInteger(QStringView text);

// C's atof in the C locale: leading white space, one optional sign, digits,
// decimal point, exponent; 0.0 when nothing reads as a number. Underflow gives a
// subnormal or a zero with the sign, overflow an infinity.
double LeadingReal(QStringView text);

// The number class of statement parameters: optional blanks, an optional sign,
// one or more digits with at most one decimal point among them, optional blanks.
// A value too large for a double is none; one too small for a normal double is 0.
std::optional<double> ParseDecimalNumber(QStringView text);

// The value times 100 rounded as its fixed text with two decimals ("%.2f") rounds it:
// the exact product, ties to even. For finite values below 1e12 in magnitude.
std::int64_t HundredthsAsPrinted(double value);

// An integer within 32 bits: optional blanks, an optional sign, digits, optional blanks.
std::optional<int> WholeNumber(QStringView text);

// The text without the C white space (blank, tab, line feed, vertical tab, form
// feed, carriage return) at either end; other characters, inside or not, stay.
QString TrimCWhiteSpace(QStringView text);

// printf's "%.Nf".
QString FormatFixed(double value, int decimals);

// The shortest decimal text that reads back as the same double.
QString FormatShortest(double value);
