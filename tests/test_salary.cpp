#include "domain/payroll/CumulativeWithholding.h"
#include "domain/payroll/PayItems.h"
#include "domain/payroll/SalaryComputation.h"
#include "domain/payroll/SpecialDeductions.h"

#include <QTest>

#include <climits>
#include <cstdint>

class TestSalary : public QObject
{
    Q_OBJECT
private slots:
    void figures_data()
    {
        QTest::addColumn<QString>("basicPay");
        QTest::addColumn<QList<int>>("attendance");  // late, overtime, travel, month leave, prior leave
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("netPay");

        QTest::newRow("3333 without attendance") << "3333" << QList<int>{0, 0, 0, 0, 0} << "108.300003"
                                                 << "2359.786497";
        QTest::newRow("attendance and allowance partly used") << "5000" << QList<int>{2, 4, 1, 3, 8} << "320.500000"
                                                              << "3359.785000";
        QTest::newRow("allowance used up") << "4000" << QList<int>{0, 0, 0, 2, 11} << "155.000000"
                                           << "";
        QTest::newRow("January, 12 days") << "2500" << QList<int>{0, 0, 0, 12, 0} << "15.000000"
                                          << "";
        QTest::newRow("below the threshold") << "1500" << QList<int>{0, 0, 0, 0, 0} << "0.000000"
                                             << "1110.750000";
        QTest::newRow("at the threshold") << "2000" << QList<int>{0, 0, 0, 0, 0} << "0.000000"
                                          << "";
        QTest::newRow("X=1, lowest bracket") << "2001" << QList<int>{0, 0, 0, 0, 0} << "0.050000"
                                             << "";
        QTest::newRow("X=499") << "2499" << QList<int>{0, 0, 0, 0, 0} << "24.950001"
                               << "";
        QTest::newRow("X=500 bound") << "2500" << QList<int>{0, 0, 0, 0, 0} << "25.000000"
                                     << "";
        QTest::newRow("X=1999") << "3999" << QList<int>{0, 0, 0, 0, 0} << "174.899994"
                                << "";
        QTest::newRow("X=20000 bound") << "22000" << QList<int>{0, 0, 0, 0, 0} << "3625.000000"
                                       << "";
        QTest::newRow("X=100000 bound") << "102000" << QList<int>{0, 0, 0, 0, 0} << "29625.000000"
                                        << "";
        QTest::newRow("X=150000") << "152000" << QList<int>{0, 0, 0, 0, 0} << "52125.000000"
                                  << "";
        QTest::newRow("fraction dropped") << "4000.90" << QList<int>{0, 0, 0, 0, 0} << "175.000000"
                                          << "";
        QTest::newRow("leading blanks and sign") << "  +4000abc" << QList<int>{0, 0, 0, 0, 0} << "175.000000"
                                                 << "";
        QTest::newRow("no digits") << "abc" << QList<int>{0, 0, 0, 0, 0} << "0.000000"
                                   << "0.000000";
        QTest::newRow("negative adjusted pay") << "0" << QList<int>{5, 0, 0, 0, 0} << "0.000000"
                                               << "-74.050000";
    }

    void figures()
    {
        QFETCH(QString, basicPay);
        QFETCH(QList<int>, attendance);
        QFETCH(QString, tax);
        QFETCH(QString, netPay);
        const SalaryFigures f =
            ComputeSalary({basicPay, attendance[0], attendance[1], attendance[2], attendance[3], attendance[4]});
        QCOMPARE(f.incomeTax, tax);
        if (!netPay.isEmpty()) QCOMPARE(f.netPay, netPay);
    }

    void contributionsOfTheWorkedExample()
    {
        const SalaryFigures f = ComputeSalary({"3333"});
        const QStringList got = {f.pension,   f.medical,     f.unemployment, f.workInjury,
                                 f.maternity, f.housingFund, f.unionFee};
        QCOMPARE(got, (QStringList{"266.640000", "66.660000", "6.666000", "16.665000", "3.333000", "499.950000",
                                   "4.999500"}));
    }

    void negativeContributions()
    {
        // 100 - 20 * 10 late hours = -100
        const SalaryFigures f = ComputeSalary({"100", 10, 0, 0, 0, 0});
        QCOMPARE(f.pension, QStringLiteral("-8.000000"));
        QCOMPARE(f.incomeTax, QStringLiteral("0.000000"));
        // Only the sign matters here; the value follows from the same sum as in the row for
        // negative adjusted pay.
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
        // With exactly 10 prior days the allowance is gone, so all 4 days count; the formula 4 +
        // 10 - 10 gives the same, and both branches must agree at this point.
        QTest::newRow("exactly 10 prior") << 4 << 10 << 4;
        QTest::newRow("used up before") << 4 << 11 << 4;
        QTest::newRow("January over it") << 12 << 0 << 2;
        // The rows with INT_MAX and INT_MIN fix the result where a plain 32-bit sum of month and
        // prior days could overflow. Negative results count as 0 days.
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
        // Multiplied in 64 bits and then cut to 32, so the expected value wraps by definition
        // instead of overflowing a signed int. For INT_MAX days, 100 * (2^31 - 1) is -100 modulo
        // 2^32, so the adjusted pay becomes 10100 and the pension 808.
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

// 现行规则 ---------------------------------------------------------------------

namespace {

// Builds expected columns of a year. Pieces are joined with +, which binds tighter than the << of
// a test row, so a joined list arrives as one value. A count of 0 or less gives an empty list.
QStringList Repeat(const QString& text, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i) list << text;
    return list;
}

// Both ends are included; a from above to gives an empty list.
QList<int> MonthRange(int from, int to)
{
    QList<int> months;
    for (int m = from; m <= to; ++m) months << m;
    return months;
}

// One month with no earlier ones and no special deduction.
std::optional<Withholding> Alone(const QString& basicPay, const QList<int>& attendance = {0, 0, 0, 0, 0})
{
    // The special deduction and the earlier months are left as the input type sets them up.
    // attendance must hold five entries, because the indexes are not checked.
    WithholdingInput in;
    in.basicPay = basicPay;
    in.lateHours = attendance[0];
    in.overtimeHours = attendance[1];
    in.travelDays = attendance[2];
    in.monthLeaveDays = attendance[3];
    in.priorLeaveDays = attendance[4];
    return ComputeWithholding(in);
}

// The caller must keep from and count inside the array; nothing here checks the range.
QStringList Texts(const SalaryAmounts& amounts, int from, int count)
{
    QStringList texts;
    for (int i = from; i < from + count; ++i) texts << AmountText(amounts[static_cast<size_t>(i)]);
    return texts;
}

// A month of pay items for the independent computation below. Amounts in fen.
struct ItemMonth
{
    qint64 basic = 0;
    qint64 socialBase = -1, housingBase = -1;  // -1: none
    qint64 taxable = 0, exempt = 0, deduction = 0, bonus = 0;
    bool separate = true;
};

// Settings for the cases: 养老 8 % and 医疗 2 % on a base of 3,000 to 20,000,
// 失业 0.5 % unbounded, 公积金 12 % on 2,000 to 30,000, 工会费 0.15 %.
ContributionSettings CaseSettings()
{
    ContributionSettings s = DefaultContributionSettings();
    for (int i : {0, 1}) s[size_t(i)] = {s[size_t(i)].rate, 300000, 2000000};
    s[5] = {1200, 200000, 3000000};
    return s;
}

// The year computed afresh from the rules as an office states them: every
// contribution the clamped base (or the basic pay) times its rate, a half fen up;
// tax on the year's taxable income by the annual table less what was withheld;
// the bonus on its own by the monthly table on bonus ÷ 12, once a year.
// Returns per month the nine figures.
std::vector<std::array<qint64, 9>> Independent(const std::vector<ItemMonth>& months, const ContributionSettings& s)
{
    const auto clamp = [](qint64 v, const ContributionRule& r) {
        if (r.floor && v < *r.floor) v = *r.floor;
        if (r.cap && v > *r.cap) v = *r.cap;
        return v;
    };
    const auto annualTax = [](qint64 t) -> qint64 {
        // Yuan thresholds and quick deductions; tax in fen times 100 (rate in %).
        const qint64 edges[] = {36000, 144000, 300000, 420000, 660000, 960000, LLONG_MAX / 1000};
        const qint64 rates[] = {3, 10, 20, 25, 30, 35, 45};
        const qint64 quick[] = {0, 2520, 16920, 31920, 52920, 85920, 181920};
        for (int i = 0; i < 7; ++i)
            if (t <= edges[i] * 100) return t * rates[i] - quick[i] * 100 * 100;
        return 0;
    };
    const auto bonusTax = [](qint64 b) -> qint64 {
        const qint64 monthly[] = {3000, 12000, 25000, 35000, 55000, 80000, LLONG_MAX / 10000};
        const qint64 rates[] = {3, 10, 20, 25, 30, 35, 45};
        const qint64 quick[] = {0, 210, 1410, 2660, 4410, 7160, 15160};
        for (int i = 0; i < 7; ++i)
            if (b <= monthly[i] * 100 * 12) return (b * rates[i] - quick[i] * 100 * 100 + 50) / 100;
        return 0;
    };
    std::vector<std::array<qint64, 9>> out;
    qint64 income = 0, deductible = 0, withheld = 0;
    bool bonusUsed = false;
    for (size_t k = 0; k < months.size(); ++k) {
        const ItemMonth& m = months[k];
        std::array<qint64, 9> f{};
        qint64 contributions = 0;
        for (int i = 0; i < 7; ++i) {
            const qint64 own = i == 5 ? m.housingBase : m.socialBase;
            // 工会费 on 养老保险's base as taken.
            const qint64 base = own < 0 ? m.basic : clamp(own, s[size_t(i == 6 ? 0 : i)]);
            f[size_t(i)] = (base * s[size_t(i)].rate + 5000) / 10000;
            contributions += f[size_t(i)];
            if (i != 6) deductible += f[size_t(i)];
        }
        const bool separate = m.bonus > 0 && m.separate && !bonusUsed;
        bonusUsed = bonusUsed || separate;
        income += m.basic + m.taxable + (separate ? 0 : m.bonus);
        const qint64 taxable = income - 500000 * qint64(k + 1) - deductible;
        const qint64 owedTimes100 = annualTax(taxable) - withheld * 100;
        const qint64 tax = owedTimes100 > 0 ? (owedTimes100 + 50) / 100 : 0;
        withheld += tax;
        const qint64 ownTax = separate ? bonusTax(m.bonus) : 0;
        f[7] = tax + ownTax;
        f[8] = m.basic + m.taxable + m.exempt + m.bonus - contributions - tax - ownTax - m.deduction;
        out.push_back(f);
    }
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<ItemMonth>)

class TestWithholding : public QObject
{
    Q_OBJECT
private slots:
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("fen");  // -1: not an amount
        QTest::newRow("whole") << "8000" << qint64(800000);
        QTest::newRow("two decimals") << "6543.21" << qint64(654321);
        QTest::newRow("one decimal") << "1.5" << qint64(150);
        QTest::newRow("blanks around") << " \t8000 " << qint64(800000);
        QTest::newRow("nine digits") << "999999999.99" << qint64(99999999999);
        QTest::newRow("zero") << "0" << qint64(0);
        for (const char* bad : {"abc", "-50", "+50", "10000.123", "1.", ".5", "1 000", "1234567890", "", "8000元"})
            QTest::newRow(bad) << bad << qint64(-1);
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, fen);
        const std::optional<Fen> parsed = ParseAmount(text);
        QCOMPARE(parsed ? *parsed : -1, fen);
        if (parsed)
            QCOMPARE(Alone(text)->basicPay, fen);
        else
            QVERIFY(!Alone(text));
    }

    // One month without earlier ones: the seven contributions on the basic pay, half up.
    void contributions_data()
    {
        QTest::addColumn<QString>("basicPay");
        QTest::addColumn<QList<int>>("attendance");  // late, overtime, travel, month leave, prior leave
        QTest::addColumn<QStringList>("figures");    // the seven contributions, tax, net
        QTest::newRow("8000") << "8000" << QList<int>{0, 0, 0, 0, 0}
                              << QStringList{"640.00", "160.00", "40.00", "0.00",   "0.00",
                                             "960.00", "12.00",  "36.00", "6152.00"};
        QTest::newRow("失业保险 tie 10.545 -> 10.55")
            << "2109" << QList<int>{0, 0, 0, 0, 0}
            << QStringList{"168.72", "42.18", "10.55", "0.00", "0.00", "253.08", "3.16", "0.00", "1631.31"};
        QTest::newRow("工会费 tie 1.515 -> 1.52")
            << "1010" << QList<int>{0, 0, 0, 0, 0}
            << QStringList{"80.80", "20.20", "5.05", "0.00", "0.00", "121.20", "1.52", "0.00", "781.23"};
        // +140 travel, +50 overtime, -20 late, -200 for 2 deductible leave days: income 7970,
        // contributions still on 8000.
        QTest::newRow("attendance moves income only")
            << "8000" << QList<int>{1, 5, 2, 12, 0}
            << QStringList{"640.00", "160.00", "40.00", "0.00", "0.00", "960.00", "12.00", "35.10", "6122.90"};
        QTest::newRow("negative income") << "0" << QList<int>{10, 0, 0, 0, 0}
                                         << QStringList{"0.00", "0.00", "0.00", "0.00",   "0.00",
                                                        "0.00", "0.00", "0.00", "-200.00"};
        QTest::newRow("fraction of a fen in the tax")
            << "6543.21" << QList<int>{0, 0, 0, 0, 0}
            << QStringList{"523.46", "130.86", "32.72", "0.00", "0.00", "785.19", "9.81", "2.13", "5059.04"};
    }
    void contributions()
    {
        QFETCH(QString, basicPay);
        QFETCH(QList<int>, attendance);
        QFETCH(QStringList, figures);
        const std::optional<Withholding> w = Alone(basicPay, attendance);
        QVERIFY(w);
        QCOMPARE(Texts(w->figures, 0, kSalaryFigureCount), figures);
        const SalaryFigures t = w->Texts();
        QCOMPARE((QStringList{t.pension, t.unionFee, t.incomeTax, t.netPay}),
                 (QStringList{figures[0], figures[6], figures[7], figures[8]}));
    }

    // A tax year computed month by month, each month taking the earlier ones as
    // computed; the year's tax is the table's on the year's taxable amount when no
    // month clamps.
    void year_data()
    {
        QTest::addColumn<QList<int>>("months");
        QTest::addColumn<QStringList>("pays");
        QTest::addColumn<qint64>("special");  // fen, every month
        QTest::addColumn<QStringList>("taxes");
        QTest::addColumn<QStringList>("nets");  // empty: not compared
        QTest::addColumn<QString>("yearTax");

        const QList<int> year = MonthRange(1, 12);
        QTest::newRow("steady year") << year << Repeat("8000", 12) << qint64(0) << Repeat("36.00", 12)
                                     << Repeat("6152.00", 12) << "432.00";
        // 15,000 with 2,000 子女教育: 4,625 taxable a month; the 8th month reaches 37,000.
        QTest::newRow("bracket crossing")
            << year << Repeat("15000", 12) << qint64(200000)
            << Repeat("138.75", 7) + QStringList{"208.75"} + Repeat("462.50", 4)
            << Repeat("11463.75", 7) + QStringList{"11393.75"} + Repeat("11140.00", 4) << "3030.00";
        QList<int> noApril = year;
        noApril.removeAll(4);
        QTest::newRow("gap month") << noApril << Repeat("15000", 11) << qint64(200000)
                                   << Repeat("138.75", 7) + QStringList{"208.75"} + Repeat("462.50", 3) << QStringList()
                                   << "2567.50";
        QTest::newRow("mid-year start") << MonthRange(7, 12) << Repeat("15000", 6) << qint64(200000)
                                        << Repeat("138.75", 6) << QStringList() << "832.50";
        QTest::newRow("December two brackets up") << year << Repeat("8000", 11) + QStringList{"200000"} << qint64(0)
                                                  << Repeat("36.00", 11) + QStringList{"15324.00"}
                                                  << Repeat("6152.00", 11) + QStringList{"139376.00"} << "15720.00";
        // After the cut the year owes less than was withheld: nothing more, nothing back.
        QTest::newRow("clamp after a pay cut")
            << year << Repeat("25000", 3) + Repeat("2000", 9) << qint64(0)
            << QStringList{"431.25", "431.25", "930.00"} + Repeat("0.00", 9)
            << QStringList{"18906.25", "18906.25", "18407.50"} + Repeat("1547.00", 9) << "1792.50";
        // Each month rounds what the year owes so far, so the fractions even out.
        QTest::newRow("cumulative rounding")
            << year << Repeat("6543.21", 12) << qint64(0) << Repeat("2.13", 8) + QStringList{"2.12"} + Repeat("2.13", 3)
            << Repeat("5059.04", 8) + QStringList{"5059.05"} + Repeat("5059.04", 3) << "25.55";
    }
    void year()
    {
        QFETCH(QList<int>, months);
        QFETCH(QStringList, pays);
        QFETCH(qint64, special);
        QFETCH(QStringList, taxes);
        QFETCH(QStringList, nets);
        QFETCH(QString, yearTax);
        std::vector<EarlierMonth> stored;
        QStringList gotTaxes, gotNets;
        Fen total = 0;
        for (qsizetype i = 0; i < months.size(); ++i) {
            WithholdingInput in;
            in.basicPay = pays[i];
            in.specialDeduction = special;
            in.earlierMonths = stored;
            const std::optional<Withholding> w = ComputeWithholding(in);
            QVERIFY(w);
            gotTaxes << AmountText(w->figures[7]);
            gotNets << AmountText(w->figures[8]);
            total += w->figures[7];
            stored.push_back({w->figures, special});
        }
        QCOMPARE(gotTaxes, taxes);
        if (!nets.isEmpty()) QCOMPARE(gotNets, nets);
        QCOMPARE(AmountText(total), yearTax);
    }

    // Bases, items and the bonus month by month, each month taking the earlier
    // ones as stored with their lines, against the independent computation.
    void payItems_data()
    {
        QTest::addColumn<std::vector<ItemMonth>>("months");
        QTest::addColumn<QString>("lastTax");  // 个人所得税 of the last month, as the rules give it
        const qint64 Y = 100;
        QTest::newRow("no base: the basic pay, unbounded") << std::vector<ItemMonth>{{800000}} << "36.00";
        QTest::newRow("bases below the floor") << std::vector<ItemMonth>{{800000, 250000, 150000}} << "";
        QTest::newRow("bases above the cap") << std::vector<ItemMonth>{{800000, 2500000, 4000000}} << "";
        QTest::newRow("base within, half a fen up") << std::vector<ItemMonth>{{800000, 1010050, 1010050}} << "";
        QTest::newRow("items taxable and not, a deduction")
            << std::vector<ItemMonth>{{800000, -1, -1, 150000, 30000, 20000}} << "";
        QTest::newRow("bonus 36,000") << std::vector<ItemMonth>{{500000, -1, -1, 0, 0, 0, 36000 * Y}} << "1080.00";
        QTest::newRow("bonus 36,001: the bonus trap")
            << std::vector<ItemMonth>{{500000, -1, -1, 0, 0, 0, 36001 * Y}} << "3390.10";
        QTest::newRow("bonus 144,000") << std::vector<ItemMonth>{{500000, -1, -1, 0, 0, 0, 144000 * Y}} << "14190.00";
        QTest::newRow("bonus 144,001") << std::vector<ItemMonth>{{500000, -1, -1, 0, 0, 0, 144001 * Y}} << "27390.20";
        QTest::newRow("bonus merged by choice")
            << std::vector<ItemMonth>{{800000, -1, -1, 0, 0, 0, 3000000, false}} << "";
        QTest::newRow("second bonus of the year merged")
            << std::vector<ItemMonth>{{800000, -1, -1, 20000, 10000, 5000, 3600000},
                                      {800000, 2000000, 1000000, 20000, 10000, 5000, 2400000}}
            << "";
        QTest::newRow("year of items and bases")
            << std::vector<ItemMonth>{{1500000, 1200000, 1200000, 300000, 50000, 10000},
                                      {1500000, 1200000, 1200000, 0, 50000, 0, 6000000},
                                      {1500000, 1200000, 1200000, 500000, 50000, 100000}}
            << "";
    }
    void payItems()
    {
        QFETCH(std::vector<ItemMonth>, months);
        QFETCH(QString, lastTax);
        const ContributionSettings settings = CaseSettings();
        const auto expected = Independent(months, lastTax.isEmpty() ? settings : DefaultContributionSettings());
        std::vector<EarlierMonth> stored;
        for (size_t k = 0; k < months.size(); ++k) {
            const ItemMonth& m = months[k];
            WithholdingInput in;
            in.basicPay = AmountText(m.basic);
            in.earlierMonths = stored;
            if (lastTax.isEmpty()) in.settings = settings;
            if (m.socialBase >= 0) in.bases = {m.socialBase, m.housingBase};
            in.taxableItems = m.taxable;
            in.exemptItems = m.exempt;
            in.deductions = m.deduction;
            in.bonus = m.bonus;
            in.bonusSeparate = m.separate;
            const std::optional<Withholding> w = ComputeWithholding(in);
            QVERIFY(w);
            QCOMPARE(Texts(w->figures, 0, kSalaryFigureCount),
                     Texts(SalaryAmounts{expected[k][0], expected[k][1], expected[k][2], expected[k][3], expected[k][4],
                                         expected[k][5], expected[k][6], expected[k][7], expected[k][8]},
                           0, kSalaryFigureCount));
            // Stored as the lines tell it for the next month.
            EarlierMonth e{w->figures, 0};
            AddEarlierLine(e, kExemptLine, m.exempt);
            AddEarlierLine(e, kDeductionLine, m.deduction);
            if (m.bonus) AddEarlierLine(e, w->bonusSeparate ? kSeparateBonusLine : kTaxableLine, m.bonus);
            AddEarlierLine(e, kBonusTaxLine, w->bonusTax);
            stored.push_back(e);
        }
        if (!lastTax.isEmpty() && months.size() == 1 && months[0].bonus)
            QCOMPARE(AmountText(SeparateBonusTax(months[0].bonus)), lastTax);
        if (!lastTax.isEmpty() && !months[0].bonus) QCOMPARE(AmountText(expected.back()[7]), lastTax);
    }

    // The bonus is taxed on its own by default up to the law's last year.
    void bonusDefault()
    {
        QVERIFY(DefaultBonusSeparate(2027));
        QVERIFY(!DefaultBonusSeparate(2028));
    }

    void contributionEntry_data()
    {
        QTest::addColumn<QStringList>("entry");  // 19 values in ContributionColumns' order
        QTest::addColumn<QStringList>("refusals");
        const QStringList today{"8", "", "",  "2", "", "",   "0.5", "", "",    "0",
                                "",  "", "0", "",  "", "12", "",    "", "0.15"};
        QTest::newRow("today's rates") << today << QStringList();
        QStringList bounded = today;
        bounded[1] = "3000";
        bounded[2] = "3000";
        bounded[16] = "10000000";
        QTest::newRow("floor equal to cap, cap at the limit") << bounded << QStringList();
        QStringList bad = today;
        bad[0] = "100.01";
        bad[3] = "-1";
        bad[6] = "0.125";
        bad[1] = "5000";
        bad[2] = "4000";
        bad[16] = "10000000.01";
        bad[18] = "abc";
        QTest::newRow("each bad field named") << bad << QStringList{"养老保险费率必须是0到100的百分数，最多两位小数",
                                                                    "养老保险的下限不能大于上限",
                                                                    "医疗保险费率必须是0到100的百分数，最多两位小数",
                                                                    "失业保险费率必须是0到100的百分数，最多两位小数",
                                                                    "公积金下限必须是0到10000000的金额，最多两位小数",
                                                                    "工会费费率必须是0到100的百分数，最多两位小数"};
    }
    void contributionEntry()
    {
        QFETCH(QStringList, entry);
        QFETCH(QStringList, refusals);
        const ContributionEntry checked = CheckContributionEntry(entry);
        QCOMPARE(checked.refusals, refusals);
        if (refusals.isEmpty() && entry[1].isEmpty()) {
            const ContributionSettings d = DefaultContributionSettings();
            for (int i = 0; i < kContributionCount; ++i) QCOMPARE(checked.settings[size_t(i)].rate, d[size_t(i)].rate);
        }
    }

    void monthlyDeduction_data()
    {
        QTest::addColumn<QList<qint64>>(
            "amounts");  // yuan: 子女教育, 婴幼儿照护, 继续教育, 住房贷款利息, 住房租金, 赡养老人
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("infants");
        QTest::addColumn<qint64>("deduction");  // yuan
        QTest::newRow("none") << QList<qint64>{0, 0, 0, 0, 0, 0} << 0 << 0 << qint64(0);
        QTest::newRow("within every cap") << QList<qint64>{4000, 2000, 400, 1000, 0, 3000} << 2 << 1 << qint64(10400);
        QTest::newRow("capped") << QList<qint64>{9000, 5000, 900, 2000, 0, 9000} << 2 << 1 << qint64(10400);
        QTest::newRow("per child: no child, no deduction")
            << QList<qint64>{2000, 2000, 0, 0, 0, 0} << 0 << 0 << qint64(0);
        QTest::newRow("negative counts count none") << QList<qint64>{2000, 0, 0, 0, 0, 0} << -3 << 0 << qint64(0);
        QTest::newRow("negative amounts count 0") << QList<qint64>{-500, 0, -100, 0, 0, 1000} << 1 << 0 << qint64(1000);
        QTest::newRow("both housing: the larger") << QList<qint64>{0, 0, 0, 1000, 1500, 0} << 0 << 0 << qint64(1500);
        QTest::newRow("both housing: larger once capped")
            << QList<qint64>{0, 0, 0, 5000, 1200, 0} << 0 << 0 << qint64(1200);
    }
    void monthlyDeduction()
    {
        QFETCH(QList<qint64>, amounts);
        QFETCH(int, children);
        QFETCH(int, infants);
        QFETCH(qint64, deduction);
        DeductionRow row;
        for (int i = 0; i < kDeductionKindCount; ++i) row.amounts[static_cast<size_t>(i)] = amounts[i] * 100;
        row.children = children;
        row.infants = infants;
        QCOMPARE(MonthlyDeduction(row), deduction * 100);
    }

    void deductionEntryChecks_data()
    {
        QTest::addColumn<QStringList>("entry");  // the six amounts, 子女数, 婴幼儿数
        QTest::addColumn<QString>("message");
        QTest::newRow("empty is 0") << QStringList{"", "", "", "", "", "", "", ""} << "";
        QTest::newRow("at the caps") << QStringList{"4000", "2000", "400", "", "1500", "3000", "2", "1"} << "";
        QTest::newRow("not amounts")
            << QStringList{"-1", "", "1.234", "", "", "abc", "", ""}
            << "子女教育必须是不小于0的金额，最多两位小数！继续教育必须是不小于0的金额，最多两位小数！"
               "赡养老人必须是不小于0的金额，最多两位小数！";
        QTest::newRow("over the caps") << QStringList{"", "", "400.01", "1500", "", "3001", "", ""}
                                       << "继续教育每月最多400元！住房贷款利息每月最多1000元！赡养老人每月最多3000元！";
        QTest::newRow("per child") << QStringList{"2000.01", "2000", "", "", "", "", "1", "0"}
                                   << "子女教育每月最多为子女数×2000元！婴幼儿照护每月最多为婴幼儿数×2000元！";
        QTest::newRow("both housing") << QStringList{"", "", "", "500", "500", "", "", ""}
                                      << "住房贷款利息和住房租金不能同时扣除！";
        QTest::newRow("counts") << QStringList{"2000", "", "", "", "", "", "21", "1.5"}
                                << "子女数和婴幼儿数必须是0到20的整数！";
    }
    void deductionEntryChecks()
    {
        QFETCH(QStringList, entry);
        QFETCH(QString, message);
        std::array<QString, kDeductionKindCount> amounts;
        for (int i = 0; i < kDeductionKindCount; ++i) amounts[static_cast<size_t>(i)] = entry[i];
        QCOMPARE(CheckDeductionEntry(amounts, entry[6], entry[7]), message);
    }
};

int main(int argc, char* argv[])
{
    TestSalary salary;
    TestWithholding withholding;
    // The operator is | and not ||, so both classes run even if one fails, and the exit code is
    // nonzero when either has failures. Which class runs first is left open by the language. No
    // application object is created, so a test that needs widgets does not belong here.
    return QTest::qExec(&salary, argc, argv) | QTest::qExec(&withholding, argc, argv);
}
#include "test_salary.moc"
