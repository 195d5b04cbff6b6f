#include "data/FieldValue.h"
#include "data/NumberText.h"

#include <QDateTime>
#include <QTest>

Q_DECLARE_METATYPE(FieldValue)

namespace {

FieldValue Kind(VarType vt, std::int64_t payload = 0) { return FieldValue::OfKind(vt, payload); }

FieldValue Text(VarType vt, const char* text)
{
    FieldValue f(vt);
    f.text = QString::fromUtf8(text);
    return f;
}

}  // namespace

class TestConversion : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<FieldValue>("value");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asReal");
        QTest::addColumn<QString>("asText");

        QTest::newRow("empty") << FieldValue() << 0 << 0.0 << "";
        QTest::newRow("null") << FieldValue::Null() << 0 << 0.0 << "";
        QTest::newRow("i2") << Kind(VT_I2, -5) << -5 << -5.0 << "-5";
        QTest::newRow("i4") << FieldValue::Int32(123456) << 123456 << 123456.0 << "123456";
        QTest::newRow("r8 2.5 rounds up") << FieldValue::Double(2.5) << 3 << 2.5 << "2.50000000";
        QTest::newRow("r8 2.4") << FieldValue::Double(2.4) << 2 << 2.4 << "2.40000000";
        QTest::newRow("r8 -2.5") << FieldValue::Double(-2.5) << -2 << -2.5 << "-2.50000000";
        QTest::newRow("r8 -2.4") << FieldValue::Double(-2.4) << -1 << -2.4 << "-2.40000000";
        QTest::newRow("r8 -2.6") << FieldValue::Double(-2.6) << -2 << -2.6 << "-2.60000000";
        QTest::newRow("r8 1.5") << FieldValue::Double(1.5) << 2 << 1.5 << "1.50000000";
        QTest::newRow("r4 1.5") << FieldValue::Float(1.5f) << 2 << 1.5 << "1.5000";
        QTest::newRow("bool true") << FieldValue::Bool(true) << -1 << -1.0 << "TRUE";
        QTest::newRow("bool false") << FieldValue::Bool(false) << 0 << 0.0 << "FALSE";
        QTest::newRow("ui2 65535") << Kind(VT_UI2, 65535) << -1 << -1.0 << "65535";
        QTest::newRow("ui1 200") << Kind(VT_UI1, 200) << 200 << 200.0 << "200";
        QTest::newRow("i1 byte as unsigned") << Kind(VT_I1, 0xF0) << 240 << 240.0 << "240";
        QTest::newRow("ui4 above 2^31") << Kind(VT_UI4, 0x80000000LL) << INT_MIN << -2147483648.0 << "-2147483648";
        QTest::newRow("i8 4294967297") << FieldValue::Int64(4294967297LL) << 0 << 0.0 << "1";
        QTest::newRow("uint") << Kind(VT_UINT, 7) << 0 << 0.0 << "7";
        QTest::newRow("void") << Kind(VT_VOID, 0xbeef) << 0 << 0.0 << "    beef";
        QTest::newRow("string digits then letters") << FieldValue::String("12ab") << 12 << 12.0 << "12ab";
        QTest::newRow("string letters") << FieldValue::String("abc") << 0 << 0.0 << "abc";
        QTest::newRow("string real") << FieldValue::String("  -3.75e1x") << -3 << -37.5 << "  -3.75e1x";
        QTest::newRow("lpstr") << Text(VT_LPSTR, "42 人") << 42 << 42.0 << "42 人";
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
        const FieldValue afternoon = FieldValue::Date(ToOleDate(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9), Qt::UTC)));
        QCOMPARE(VariantToText(afternoon), QStringLiteral("2009-03-05 14:07:09"));
        const FieldValue midnight = FieldValue::FromQVariant(QDate(2009, 3, 5));
        QCOMPARE(midnight.vt, VT_DATE);
        QCOMPARE(VariantToText(midnight), QStringLiteral("2009-03-05 00:00:00"));
        QCOMPARE(VariantToInt(midnight), 0);
        QCOMPARE(ToOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)), 0.0);
    }

    // Values of the Qt drivers reach the rules as the Windows provider gave them.
    void kindsFromDrivers_data()
    {
        QTest::addColumn<QVariant>("driverValue");
        QTest::addColumn<int>("kind");
        QTest::newRow("int") << QVariant(7) << int(VT_I4);
        QTest::newRow("64-bit that fits") << QVariant(qlonglong(4002)) << int(VT_I4);
        QTest::newRow("unsigned 64-bit that fits") << QVariant(qulonglong(4)) << int(VT_I4);
        QTest::newRow("64-bit too big") << QVariant(qlonglong(5000000000LL)) << int(VT_I8);
        QTest::newRow("double") << QVariant(1.5) << int(VT_R8);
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
    }

    void numberClass()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, number);
        const auto parsed = ParseDecimalNumber(text);
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted) QCOMPARE(*parsed, number);
    }

    void fixedFormatIgnoresLocale()
    {
        setlocale(LC_ALL, "de_DE.UTF-8");  // may be absent; the format must not care either way
        QCOMPARE(FormatFixed(266.64, 6), QStringLiteral("266.640000"));
        QCOMPARE(FormatFixed(1234.5, 2), QStringLiteral("1234.50"));
        QCOMPARE(FormatFixed(-8, 6), QStringLiteral("-8.000000"));
        QCOMPARE(LeadingReal(u"4.5"), 4.5);
        setlocale(LC_ALL, "C");
    }
};

QTEST_GUILESS_MAIN(TestConversion)
#include "test_conversion.moc"
