#include "data/FieldValue.h"
#include "data/NumberText.h"

#include <QDateTime>
#include <QTest>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>

Q_DECLARE_METATYPE(FieldValue)

namespace {

// The payload is the raw stored integer, before any meaning is applied. For VT_CY it counts
// ten-thousandths, so 12345678 stands for 1234.5678.
FieldValue Kind(VarType vt, std::int64_t payload = 0) { return FieldValue::OfKind(vt, payload); }

FieldValue Text(VarType vt, const char* text)
{
    FieldValue f(vt);
    f.text = QString::fromUtf8(text);
    return f;
}

}  // namespace

class TestConversion : public QObject
{
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<FieldValue>("value");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asReal");
        QTest::addColumn<QString>("asText");

        QTest::newRow("empty") << FieldValue() << 0 << 0.0 << "";
        // NULL and empty both convert to 0 and "", so a caller that must tell NULL from zero has
        // to look at the kind before converting.
        QTest::newRow("null") << FieldValue::Null() << 0 << 0.0 << "";
        QTest::newRow("i2") << Kind(VT_I2, -5) << -5 << -5.0 << "-5";
        QTest::newRow("i4") << FieldValue::Int32(123456) << 123456 << 123456.0 << "123456";
        QTest::newRow("r8 2.5 rounds up") << FieldValue::Double(2.5) << 3 << 2.5 << "2.50000000";
        QTest::newRow("r8 2.4") << FieldValue::Double(2.4) << 2 << 2.4 << "2.40000000";
        QTest::newRow("r8 -2.5") << FieldValue::Double(-2.5) << -2 << -2.5 << "-2.50000000";
        // Rounding adds 0.5 and cuts towards zero: -2.4 gives -1.9 and so -1, -2.6 gives -2.1 and
        // so -2. Ordinary rounding would give -2 and -3.
        QTest::newRow("r8 -2.4") << FieldValue::Double(-2.4) << -1 << -2.4 << "-2.40000000";
        QTest::newRow("r8 -2.6") << FieldValue::Double(-2.6) << -2 << -2.6 << "-2.60000000";
        QTest::newRow("r8 1.5") << FieldValue::Double(1.5) << 2 << 1.5 << "1.50000000";
        // The number of decimals depends on the kind: four for a float, eight for a double.
        QTest::newRow("r4 1.5") << FieldValue::Float(1.5f) << 2 << 1.5 << "1.5000";
        // True is -1, all bits set, as in COM, so code that compares the integer with 1 would miss
        // it.
        QTest::newRow("bool true") << FieldValue::Bool(true) << -1 << -1.0 << "TRUE";
        QTest::newRow("bool false") << FieldValue::Bool(false) << 0 << 0.0 << "FALSE";
        // The numbers read the 16 bits as signed, which turns 65535 into -1, while the text shows
        // them unsigned. The two results differ on purpose in this table.
        QTest::newRow("ui2 65535") << Kind(VT_UI2, 65535) << -1 << -1.0 << "65535";
        QTest::newRow("ui1 200") << Kind(VT_UI1, 200) << 200 << 200.0 << "200";
        QTest::newRow("i1 byte as unsigned") << Kind(VT_I1, 0xF0) << 240 << 240.0 << "240";
        // The top bit is taken as a sign, in the text as well: 0x80000000 reads as -2147483648 in
        // all three results.
        QTest::newRow("ui4 above 2^31") << Kind(VT_UI4, 0x80000000LL) << INT_MIN << -2147483648.0 << "-2147483648";
        // 4294967297 is 2^32 + 1. The text keeps the low 32 bits, which are 1, and both numeric
        // conversions give 0 for this kind.
        QTest::newRow("i8 4294967297") << FieldValue::Int64(4294967297LL) << 0 << 0.0 << "1";
        QTest::newRow("uint") << Kind(VT_UINT, 7) << 0 << 0.0 << "7";
        // Shown as lower-case hexadecimal, filled with blanks on the left to eight characters.
        QTest::newRow("void") << Kind(VT_VOID, 0xbeef) << 0 << 0.0 << "    beef";
        QTest::newRow("string digits then letters") << FieldValue::String("12ab") << 12 << 12.0 << "12ab";
        QTest::newRow("string letters") << FieldValue::String("abc") << 0 << 0.0 << "abc";
        // The integer is read from the text itself and stops at the point, giving -3. It is not
        // the real -37.5 made whole.
        QTest::newRow("string real") << FieldValue::String("  -3.75e1x") << -3 << -37.5 << "  -3.75e1x";
        QTest::newRow("lpstr") << Text(VT_LPSTR, "42 人") << 42 << 42.0 << "42 人";
        // The integer is rounded, 1234.5678 to 1235. The text drops a fraction that is zero, so
        // the next row shows 5 and not 5.0000.
        QTest::newRow("currency") << Kind(VT_CY, 12345678) << 1235 << 1234.5678 << "1234.5678";
        QTest::newRow("currency whole") << Kind(VT_CY, 50000) << 5 << 5.0 << "5";
        QTest::newRow("blob") << FieldValue::Bytes("ab") << 0 << 0.0 << "[BLOB]";
        QTest::newRow("blob kind") << Kind(VT_BLOB) << 0 << 0.0 << "[BLOB]";
        QTest::newRow("object") << Kind(VT_DISPATCH) << 0 << 0.0 << "UN_KNOW";
    }

    void rules()
    {
        QFETCH(FieldValue, value);
        QFETCH(int, asInt);
        QFETCH(double, asReal);
        QFETCH(QString, asText);
        QCOMPARE(VariantToInt(value), asInt);
        QCOMPARE(VariantToReal(value), asReal);
        QCOMPARE(VariantToText(value), asText);
    }

    void dates()
    {
        const FieldValue afternoon =
            FieldValue::Date(ToOleDate(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9), Qt::UTC)));
        QCOMPARE(VariantToText(afternoon), QStringLiteral("2009-03-05 14:07:09"));
        const FieldValue midnight = FieldValue::FromQVariant(QDate(2009, 3, 5));
        QCOMPARE(midnight.vt, VT_DATE);
        QCOMPARE(VariantToText(midnight), QStringLiteral("2009-03-05 00:00:00"));
        QCOMPARE(VariantToInt(midnight), 0);
        QCOMPARE(ToOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)), 0.0);
    }

    // Rounded to the nearest second, a rounded midnight carrying into the next day.
    void dateRounding_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        auto at = [](int y, int mo, int d, int h, int mi, int s, int ms) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        QTest::newRow("up") << at(2009, 3, 5, 14, 7, 8, 600) << "2009-03-05 14:07:09";
        QTest::newRow("down") << at(2009, 3, 5, 14, 7, 8, 400) << "2009-03-05 14:07:08";
        QTest::newRow("into the next day") << at(2009, 3, 5, 23, 59, 59, 600) << "2009-03-06 00:00:00";
        QTest::newRow("into the next month") << at(2009, 2, 28, 23, 59, 59, 500) << "2009-03-01 00:00:00";
        QTest::newRow("into the next year") << at(2009, 12, 31, 23, 59, 59, 600) << "2010-01-01 00:00:00";
        QTest::newRow("stays in the day") << at(2009, 12, 31, 23, 59, 59, 400) << "2009-12-31 23:59:59";
        // In OLE dates the fraction counts forward even when the day is negative: this moment is
        // about -2.999997, day -2 plus nearly a whole day. Rounding has to carry it to -1, the
        // 29th; treated as a plain number it would go to -3, the 27th.
        QTest::newRow("before the epoch") << at(1899, 12, 28, 23, 59, 59, 700) << "1899-12-29 00:00:00";
        QTest::newRow("first day") << at(100, 1, 1, 0, 0, 0, 0) << "0100-01-01 00:00:00";
        QTest::newRow("last second") << at(9999, 12, 31, 23, 59, 59, 0) << "9999-12-31 23:59:59";
    }

    void dateRounding()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(VariantToText(FieldValue::Date(ToOleDate(when))), text);
    }

    void datesOutOfRange_data()
    {
        QTest::addColumn<double>("oleDate");
        QTest::newRow("1e300") << 1e300;
        QTest::newRow("-1e300") << -1e300;
        // NaN compares false with every limit, so a test written as "below the first or above the
        // last" would let it through.
        QTest::newRow("NaN") << std::nan("");
        QTest::newRow("infinity") << HUGE_VAL;
        QTest::newRow("minus infinity") << -HUGE_VAL;
        QTest::newRow("year 10000") << 2958466.0;
        // The day 2958465 is 9999-12-31. The fraction is less than a millisecond short of midnight
        // and rounds up into year 10000, so the range has to hold after rounding as well.
        QTest::newRow("last second of 9999 rounded up") << 2958465.99999999;
        // Day -657434 is the first of January of the year 100, the earliest date accepted above;
        // this is the day before.
        QTest::newRow("year 99") << -657435.0;
        QTest::newRow("largest double") << DBL_MAX;
    }

    void datesOutOfRange()
    {
        QFETCH(double, oleDate);
        QVERIFY(!FromOleDate(oleDate).isValid());
        QCOMPARE(VariantToText(FieldValue::Date(oleDate)), QString());
    }

    // Text reads as atof reads it, sign, underflow and overflow included.
    void leadingRealIsAtof_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const char* t :
             {"+-5",
              "--3",
              "-+5",
              "++1",
              "1e-400",
              "-1e-400",
              "1e400",
              "-1e400",
              "-7.5x",
              "+4",
              "  \t\n-3.75e1x",
              "4.9e-324",
              "2e-310",
              "-2.5e-320",
              ".5",
              "5.",
              ".",
              "-",
              "",
              "1e",
              "1e+",
              "1.5e+3",
              "0x1p4",
              "inf",
              "-Infinity",
              "nan",
              "1,5",
              "12ab",
              "0.000000000000000000001",
              "179769313486231570000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000"})
            QTest::newRow(QByteArray(t).replace('\n', "\\n").replace('\t', "\\t").left(40)) << QByteArray(t);
    }

    void leadingRealIsAtof()
    {
        QFETCH(QByteArray, text);
        setlocale(LC_NUMERIC, "C");  // atof's decimal point is the locale's
        const double expected = std::atof(text.constData());
        const double got = LeadingReal(QString::fromLatin1(text));
        // NaN is not equal to itself, so it needs its own check.
        if (std::isnan(expected)) {
            QVERIFY(std::isnan(got));
        } else {
            QCOMPARE(got, expected);
            // QCOMPARE treats 0.0 and -0.0 as equal, so the sign is compared apart. It matters for
            // "-1e-400", which underflows to minus zero.
            QCOMPARE(std::signbit(got), std::signbit(expected));
        }
    }

    // These results are written out instead of taken from atof, so they hold whatever the C
    // library does. A second sign ends the number before it begins, which gives 0.
    void leadingRealExamples()
    {
        for (const char* zero : {"+-5", "--3", "-+5", "++1", "1e-400", "-1e-400"})
            QCOMPARE(VariantToReal(FieldValue::String(zero)), 0.0);
        QVERIFY(std::signbit(LeadingReal(u"-1e-400")));
        QCOMPARE(VariantToReal(FieldValue::String("1e400")), HUGE_VAL);
        QCOMPARE(VariantToReal(FieldValue::String("-7.5x")), -7.5);
        QCOMPARE(VariantToReal(FieldValue::String("+4")), 4.0);
        QCOMPARE(LeadingReal(u"2e-310"), 2e-310);  // a subnormal where one exists
        QCOMPARE(LeadingReal(u"5人"), 5.0);
    }

    // Values of the Qt drivers reach the rules as the Windows provider gave them.
    void kindsFromDrivers_data()
    {
        QTest::addColumn<QVariant>("driverValue");
        QTest::addColumn<int>("kind");
        QTest::newRow("int") << QVariant(7) << int(VT_I4);
        // The size of the value decides, not the driver's type: 4002 fits into 32 bits and becomes
        // VT_I4, while 5000000000 is above 2147483647 and stays 64-bit.
        QTest::newRow("64-bit that fits") << QVariant(qlonglong(4002)) << int(VT_I4);
        QTest::newRow("unsigned 64-bit that fits") << QVariant(qulonglong(4)) << int(VT_I4);
        QTest::newRow("64-bit too big") << QVariant(qlonglong(5000000000LL)) << int(VT_I8);
        QTest::newRow("double") << QVariant(1.5) << int(VT_R8);
        // A null QVariant can still carry a type. The null check has to come before the type is
        // looked at, or a NULL would turn into an empty string or 0.
        QTest::newRow("typed null string") << QVariant(QMetaType::fromType<QString>()) << int(VT_NULL);
        QTest::newRow("typed null int") << QVariant(QMetaType::fromType<int>()) << int(VT_NULL);
        QTest::newRow("invalid") << QVariant() << int(VT_NULL);
        QTest::newRow("empty string is no NULL") << QVariant(QStringLiteral("")) << int(VT_BSTR);
        QTest::newRow("bool") << QVariant(true) << int(VT_BOOL);
        QTest::newRow("bytes") << QVariant(QByteArray("x")) << int(VT_ARRAY_UI1);
    }

    void kindsFromDrivers()
    {
        QFETCH(QVariant, driverValue);
        QFETCH(int, kind);
        QCOMPARE(int(FieldValue::FromQVariant(driverValue).vt), kind);
    }

    void numberClass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("number");
        QTest::newRow("integer") << "12" << true << 12.0;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("plus sign") << "+3" << true << 3.0;
        QTest::newRow("fraction") << "4000.90" << true << 4000.9;
        QTest::newRow("blanks around") << " 7 " << true << 7.0;
        QTest::newRow("tab") << "\t7" << true << 7.0;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("point last") << "5." << true << 5.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks only") << "   " << false << 0.0;
        QTest::newRow("trailing letters") << "12a" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("blank inside") << "1 2" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        QTest::newRow("310 digits are too large") << QString(310, u'9') << false << 0.0;
        QTest::newRow("309 digits still fit") << QStringLiteral("1") + QString(308, u'0') << true << 1e308;
        QTest::newRow("underflow reads as 0") << QStringLiteral("0.") + QString(400, u'0') + u'1' << true << 0.0;
        QTest::newRow("subnormal reads as 0") << QStringLiteral("-0.") + QString(310, u'0') + u'1' << true << 0.0;
        QTest::newRow("smallest normal stays")
            << QStringLiteral("0.") + QString(307, u'0') + QStringLiteral("22250738585072014") << true << DBL_MIN;
        QTest::newRow("two signs") << "+-5" << false << 0.0;
    }

    void numberClass()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, number);
        const auto parsed = ParseDecimalNumber(text);
        QCOMPARE(parsed.has_value(), accepted);
        // A refused text holds no number, so the result may be read only after this check.
        if (accepted) {
            QCOMPARE(*parsed, number);
            QVERIFY(std::isfinite(*parsed));
        }
    }

    void fixedFormatIgnoresLocale()
    {
        // German writes a decimal comma, so a format or reader that followed the C locale would
        // give "266,640000" or stop at the point. If the locale is absent, the call changes
        // nothing.
        setlocale(LC_ALL, "de_DE.UTF-8");  // may be absent; the format must not care either way
        QCOMPARE(FormatFixed(266.64, 6), QStringLiteral("266.640000"));
        QCOMPARE(FormatFixed(1234.5, 2), QStringLiteral("1234.50"));
        QCOMPARE(FormatFixed(-8, 6), QStringLiteral("-8.000000"));
        QCOMPARE(LeadingReal(u"4.5"), 4.5);
        // The locale belongs to the whole process, so it is set back for whatever runs afterwards.
        setlocale(LC_ALL, "C");
    }
};

QTEST_GUILESS_MAIN(TestConversion)
#include "test_conversion.moc"
