#pragma once
#include "domain/payroll/MonthPay.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <vector>

class CDbConnection;

// The month's payroll of a selection of employees: one row per employee with a
// basic pay carried from the latest earlier month, computed as the salary screen
// computes it, compared with what is stored, and stored in one transaction.
// Without widgets: the run screen and `quorvan-admin payroll` share it.

struct PayrollSelection
{
    int year = 0;
    int month = 0;
    QString department;   // empty: every department
    QString state;        // empty: every personnel state
    QString exceptState;  // not empty: every personnel state but this one (those who left)
};

struct PayrollRow
{
    enum Status { NotComputed, Stored, StoredWillChange, Refused };

    int number = 0;
    QString name;
    QString department;
    QString basicPay;       // as typed (or proposed); empty: not paid
    bool proposed = false;  // the basic pay comes from the latest earlier month
    MonthPayInput input;    // without the basic pay
    bool stored = false;
    StoredSalary storedFigures{};
    std::optional<MonthPay> pay;  // none while the basic pay is empty or refused
    // The pay's figures in whole fen as shown, made once per computation.
    struct Shown
    {
        Fen basicPay = 0, contributions = 0, unionFee = 0, incomeTax = 0, netPay = 0;
    } shown;
    QString refusal;
    Status status = NotComputed;

    bool IsEmpty() const { return basicPay.trimmed().isEmpty(); }
    // "未计算", "已保存", "已保存，将改变" or the reason of the refusal.
    QString StatusText() const;
    // kBonusMergedNotice when the month's annual bonus is merged; else empty.
    QString Notice() const;
};

// The figures that the grid sums: per department and over all.
struct PayrollTotals
{
    QString department;  // empty for 合计
    int employees = 0;   // rows with figures
    Fen basicPay = 0, adjustment = 0, gross = 0, contributions = 0, unionFee = 0, incomeTax = 0, netPay = 0;
    Fen incomeItems = 0, deductionItems = 0;
    qint64 lateHours = 0, overtimeHours = 0, travelDays = 0, leaveDays = 0;
};

// A figure text as whole fen, as the grid, the lists and the payslips show it ("%.2f").
Fen FenOfFigure(const QString& text);
// The six contributions summed, each as shown.
Fen ContributionsOf(const SalaryFigures& figures);

class CPayrollRun
{
public:
    // Reads the selection's employees and everything their month needs; false
    // with Fault() when a read fails.
    bool Load(CDbConnection& connection, const PayrollSelection& selection);

    const PayrollSelection& Selection() const { return m_selection; }
    // The set that computes the month; null for 原规则.
    const RuleSetStart* RuleSet() const { return m_ruleSet ? &*m_ruleSet : nullptr; }
    QString RulesName() const { return m_ruleSet ? m_ruleSet->rules : kOriginalRules; }
    const std::vector<PayrollRow>& Rows() const { return m_rows; }
    const QString& Fault() const { return m_fault; }

    // A new basic pay for a row, computed again at once.
    void SetBasicPay(int row, const QString& basicPay);
    // One subtotal per department (in order of name), then 合计.
    std::vector<PayrollTotals> Totals() const;

    // What 保存 would do: rows to insert, rows to update (with recompute), and the
    // refused rows' "员工号 姓名：reason" lines.
    struct Plan
    {
        std::vector<int> inserts, updates;
        QStringList refusals;
        int Count() const { return static_cast<int>(inserts.size() + updates.size()); }
    };
    Plan Planned(bool recompute) const;

    struct StoreResult
    {
        enum Outcome { Done, Refused, Changed, Failed };
        Outcome outcome = Done;
        int inserted = 0, updated = 0;
        QString message;  // Refused: the lines; Changed or Failed: why
    };
    using Progress = std::function<void(int done, int total)>;
    // Stores the plan in one transaction with the audit trail: gathers every
    // input again under the lock of 工资 and computes anew, so that rows another
    // desk stored meanwhile stay as they are (or, with recompute, are updated as
    // they are now) and no key is stored twice. Every row or none. Load again
    // afterwards to see the month as stored.
    StoreResult Store(CDbConnection& connection, bool recompute, const Progress& progress = {});

private:
    void Compute(PayrollRow& row) const;
    bool ReadAll(CDbConnection& connection);
    // 现行规则's settings, bases, items and the earlier months' lines.
    bool ReadPayItems(CDbConnection& connection, std::unordered_map<int, std::map<int, EarlierMonth>>& months);

    PayrollSelection m_selection;
    std::optional<RuleSetStart> m_ruleSet;
    std::vector<PayrollRow> m_rows;
    QString m_fault;
};

// The month after the latest month with 工资 rows; this month when there are none.
std::pair<int, int> NextPayrollMonth(CDbConnection& connection);
