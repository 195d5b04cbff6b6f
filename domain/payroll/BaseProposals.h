#pragma once
#include "domain/payroll/CumulativeWithholding.h"

#include <QString>

#include <optional>
#include <vector>

class CDbConnection;

// "按上年平均工资生成": each employee's contribution bases from January of a year,
// the average 应发工资 of the employee's stored months of the year before, clamped
// to the floor and cap in force then (养老保险's for 社保基数, 公积金's for 公积金基数).

struct BaseProposal
{
    int number = 0;
    QString name;
    int months = 0;         // the stored months of the year before that tell their 应发工资
    Fen average = 0;        // half up to the fen
    Fen social = 0;         // the average clamped by 养老保险's floor and cap
    Fen housing = 0;        // by 公积金's
    bool replaces = false;  // a base from January of the year is stored already
};

struct BaseProposals
{
    int year = 0;
    std::vector<BaseProposal> proposed;  // by 员工号
    std::vector<BaseProposal> skipped;   // no stored month of the year before: number and name only
    QString refusal;                     // not empty: nothing may be proposed (原规则 in January)
};

// None when a read fails.
std::optional<BaseProposals> ProposeBases(CDbConnection& connection, int year);

// Stores the proposals in one transaction with their 操作日志 rows (a base from
// January already stored is updated): all or none.
struct BaseStoreResult
{
    QString fault;       // not empty: nothing stored, and why
    QString paidNotice;  // the salaries already stored that the bases change (PaidMonthsNotice)
};
BaseStoreResult StoreBaseProposals(CDbConnection& connection, const BaseProposals& proposals);
