#include "payroll/SalaryComputation.h"

#include <QTest>

#include <climits>
#include <cstdint>

class TestSalary : public QObject {
    Q_OBJECT
private slots:
    void figures_data()
    {
        QTest::addColumn<QString>("basicPay");
        QTest::addColumn<QList<int>>("attendance");  // late, overtime, travel, month leave, prior leave
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("netPay");

        QTest::newRow("3333 without attendance") << "3333" << QList<int>{0, 0, 0, 0, 0} << "108.300003" << "2359.786497";
        QTest::newRow("attendance and allowance partly used") << "5000" << QList<int>{2, 4, 1, 3, 8} << "320.500000" << "3359.785000";
        QTest::newRow("allowance used up") << "4000" << QList<int>{0, 0, 0, 2, 11} << "155.000000" << "";
        QTest::newRow("January, 12 days") << "2500" << QList<int>{0, 0, 0, 12, 0} << "15.000000" << "";
        QTest::newRow("below the threshold") << "1500" << QList<int>{0, 0, 0, 0, 0} << "0.000000" << "1110.750000";
        QTest::newRow("at the threshold") << "2000" << QList<int>{0, 0, 0, 0, 0} << "0.000000" << "";
        QTest::newRow("X=1, lowest bracket") << "2001" << QList<int>{0, 0, 0, 0, 0} << "0.050000" << "";
        QTest::newRow("X=499") << "2499" << QList<int>{0, 0, 0, 0, 0} << "24.950001" << "";
        QTest::newRow("X=500 bound") << "2500" << QList<int>{0, 0, 0, 0, 0} << "25.000000" << "";
        QTest::newRow("X=1999") << "3999" << QList<int>{0, 0, 0, 0, 0} << "174.899994" << "";
        QTest::newRow("X=20000 bound") << "22000" << QList<int>{0, 0, 0, 0, 0} << "3625.000000" << "";
        QTest::newRow("X=100000 bound") << "102000" << QList<int>{0, 0, 0, 0, 0} << "29625.000000" << "";
        QTest::newRow("X=150000") << "152000" << QList<int>{0, 0, 0, 0, 0} << "52125.000000" << "";
        QTest::newRow("fraction dropped") << "4000.90" << QList<int>{0, 0, 0, 0, 0} << "175.000000" << "";
        QTest::newRow("leading blanks and sign") << "  +4000abc" << QList<int>{0, 0, 0, 0, 0} << "175.000000" << "";
        QTest::newRow("no digits") << "abc" << QList<int>{0, 0, 0, 0, 0} << "0.000000" << "0.000000";
        QTest::newRow("negative adjusted pay") << "0" << QList<int>{5, 0, 0, 0, 0} << "0.000000" << "-74.050000";
    }

    void figures()
    {
        QFETCH(QString, basicPay);
        QFETCH(QList<int>, attendance);
        QFETCH(QString, tax);
        QFETCH(QString, netPay);
        const SalaryFigures f = ComputeSalary({basicPay, attendance[0], attendance[1], attendance[2], attendance[3], attendance[4]});
        QCOMPARE(f.incomeTax, tax);
        if (!netPay.isEmpty()) QCOMPARE(f.netPay, netPay);
    }

    void contributionsOfTheWorkedExample()
    {
        const SalaryFigures f = ComputeSalary({"3333"});
        const QStringList got = {f.pension, f.medical, f.unemployment, f.workInjury, f.maternity, f.housingFund, f.unionFee};
        QCOMPARE(got, (QStringList{"266.640000", "66.660000", "6.666000", "16.665000", "3.333000", "499.950000", "4.999500"}));
    }

    void negativeContributions()
    {
        // 100 - 20 * 10 late hours = -100
        const SalaryFigures f = ComputeSalary({"100", 10, 0, 0, 0, 0});
        QCOMPARE(f.pension, QStringLiteral("-8.000000"));
        QCOMPARE(f.incomeTax, QStringLiteral("0.000000"));
        QVERIFY(f.netPay.startsWith(u'-'));
    }

    // The allowance of 10 days: prior days absorb this month's first; over 10 every day counts.
    void deductibleLeave_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("prior");
        QTest::addColumn<int>("deducted");
        QTest::newRow("within the allowance") << 3 << 5 << 0;
        QTest::newRow("crossing it") << 3 << 8 << 1;
        QTest::newRow("exactly 10 prior") << 4 << 10 << 4;
        QTest::newRow("used up before") << 4 << 11 << 4;
        QTest::newRow("January over it") << 12 << 0 << 2;
        QTest::newRow("largest month, 10 prior") << INT_MAX << 10 << INT_MAX;
        QTest::newRow("largest month, 9 prior") << INT_MAX << 9 << INT_MAX - 1;
        QTest::newRow("smallest prior") << -5 << INT_MIN << 0;
        QTest::newRow("smallest month, 10 prior") << INT_MIN << 10 << 0;
    }

    void deductibleLeave()
    {
        QFETCH(int, month);
        QFETCH(int, prior);
        QFETCH(int, deducted);
        // The pension contribution is 8 % of the adjusted pay 10000 - 100 per deducted
        // day, in 32-bit arithmetic.
        const SalaryFigures f = ComputeSalary({"10000", 0, 0, 0, month, prior});
        const auto adjusted = static_cast<std::int32_t>(static_cast<std::uint32_t>(10000 - 100LL * deducted));
        QCOMPARE(f.pension, QString::asprintf("%f", adjusted * 0.08));
    }

    void attendanceUnits()
    {
        // +70 per travel day, +10 per overtime hour, -20 per late hour.
        QCOMPARE(ComputeSalary({"1000", 0, 0, 1, 0, 0}).pension, QStringLiteral("85.600000"));
        QCOMPARE(ComputeSalary({"1000", 0, 1, 0, 0, 0}).pension, QStringLiteral("80.800000"));
        QCOMPARE(ComputeSalary({"1000", 1, 0, 0, 0, 0}).pension, QStringLiteral("78.400000"));
    }
};

QTEST_GUILESS_MAIN(TestSalary)
#include "test_salary.moc"
