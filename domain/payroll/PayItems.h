#pragma once
#include "domain/payroll/CumulativeWithholding.h"
#include "domain/payroll/RuleSets.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class CDbConnection;
class CDbRecordset;

// What 现行规则 pays beyond the basic pay and its attendance: the contribution
// settings in force (缴费参数), the employees' bases (缴费基数), pay items
// (工资项目) and their monthly amounts (工资加减项), the annual bonus's way of
// taxing (年终奖计税). A database without these tables pays as before they came.

inline const QString kContributionTable = QStringLiteral("缴费参数");
inline const QString kBaseTable = QStringLiteral("缴费基数");
inline const QString kBonusChoiceTable = QStringLiteral("年终奖计税");
inline const QString kPayItemTable = QStringLiteral("工资项目");
inline const QString kPayEntryTable = QStringLiteral("工资加减项");
inline const QString kPayLineTable = QStringLiteral("工资明细项目");

inline const QString kSeparateBonus = QStringLiteral("单独计税");
inline const QString kMergedBonus = QStringLiteral("并入综合所得");
// The last tax year in which the bonus may be taxed on its own (by default it is).
inline constexpr int kSeparateBonusLastYear = 2027;

inline const QString kOriginalRulesRefusal = QStringLiteral("原规则的月份不使用工资加减项和缴费基数");

// 养老保险 … 公积金, 工会费: the contributions in the order of ContributionSettings.
const QStringList& ContributionNames();
// 缴费参数's columns after 起始年 and 起始月, in table order.
QStringList ContributionColumns();

// The first rows of the tables: 缴费参数 from 1900年1月 as 现行规则 takes it
// without settings, and the usual pay items.
QStringList FirstPayItemRows();

// One row of 缴费参数 as typed (ContributionColumns' order; a floor or cap empty
// or 0 is none, and is stored as 0 by the screen): the settings, or
// the refusals naming each bad field ("养老保险费率必须是0到100的百分数，最多两位小数").
struct ContributionEntry
{
    ContributionSettings settings;
    QStringList refusals;
};
ContributionEntry CheckContributionEntry(const QStringList& texts);
// A base or an item's amount: at most two decimals, 0 to 10,000,000.
std::optional<Fen> ParsePayAmount(const QString& text);
QString PayAmountRefusal(const QString& field);

// Whether the tables are there (the database is at schema version 9).
bool HasPayItemTables(CDbConnection& connection);

// The settings in force in the month: the latest row at or before it; the
// defaults without one; none when it cannot be read.
std::optional<ContributionSettings> ReadContributionSettings(CDbRecordset& rs, int year, int month);
// The employee's bases in force in the month; none in the result when it has none.
std::optional<ContributionBases> ReadContributionBases(CDbRecordset& rs, int employee, int year, int month);

// A month's item of one employee, with its item's kind.
struct PayItemAmount
{
    QString name;
    QString kind;  // a 工资明细项目 类别: 计税收入, 免税收入, 扣款, 全年一次性奖金
    Fen amount = 0;
};
inline const QString kTaxableLine = QStringLiteral("计税收入");
inline const QString kExemptLine = QStringLiteral("免税收入");
inline const QString kDeductionLine = QStringLiteral("扣款");
inline const QString kBonusLine = QStringLiteral("全年一次性奖金");
inline const QString kSeparateBonusLine = QStringLiteral("单独计税奖金");
inline const QString kContributionLine = QStringLiteral("缴费");
inline const QString kBonusTaxLine = QStringLiteral("年终奖个税");

// The 类别 of an item of 工资项目 by its 类型, 计税 and 种类.
QString PayItemKind(const QString& type, const QString& taxed, const QString& kind);
// The select of a month's items, their kind's three columns and amounts (员工号 first when of all employees).
QString PayItemAmountsSelect(bool allEmployees);
std::optional<std::vector<PayItemAmount>> ReadPayItemAmounts(CDbRecordset& rs, int employee, int year, int month);
// 单独计税 or 并入综合所得 for the employee's tax year: the row, else by the year.
std::optional<bool> ReadBonusSeparate(CDbRecordset& rs, int employee, int year);
bool DefaultBonusSeparate(int year);

// What an earlier month's lines tell the cumulative computation.
void AddEarlierLine(EarlierMonth& month, const QString& kind, Fen amount);

// The settings in force as "养老保险 8.00% 下限 3000.00 上限 —" lines, for the admin tool.
QStringList DescribeContributionSettings(const ContributionSettings& settings);

// The checks of an imported row of 缴费基数 or 工资加减项 (values in table order,
// amounts then put as stored) beyond its columns' types: the month, the amounts, the item, the rule set of
// the month (原规则 refuses), an item already stored for the month (unless the
// rows replace what is stored, as the month's grid does). None when what they
// need cannot be read.
using PayRowCheck = std::function<QStringList(QStringList& values)>;
enum class StoredEntries { Refused, Replaced };
std::optional<PayRowCheck> PayImportCheck(CDbConnection& connection, const QString& table,
                                          StoredEntries stored = StoredEntries::Refused);
// After storing rows of either table: the salaries already stored that they
// change, to be computed again; empty when there are none.
QString PaidMonthsNotice(CDbConnection& connection, const QString& table, const std::vector<QStringList>& rows);
