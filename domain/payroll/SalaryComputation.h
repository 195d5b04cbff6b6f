#pragma once
#include <QString>

// One employee's month: basic pay as typed, the month's attendance and the leave
// taken in the year.
struct SalaryInput
{
    QString basicPay;
    int lateHours = 0;
    int overtimeHours = 0;
    int travelDays = 0;
    int monthLeaveDays = 0;
    int priorLeaveDays = 0;  // months 1 to the month before, same year
};

// The nine figures, each as "%f" text, named after the columns that store them.
struct SalaryFigures
{
    QString pension;       // 养老保险
    QString medical;       // 医疗保险
    QString unemployment;  // 失业保险
    QString workInjury;    // 工伤保险
    QString maternity;     // 生育保险
    QString housingFund;   // 公积金
    QString unionFee;      // 工会费
    QString incomeTax;     // 个人所得税
    QString netPay;        // 税后工资
};

SalaryFigures ComputeSalary(const SalaryInput& input);

// The month's leave days that reduce the pay: the year's 10 free days are used
// by the earlier months first; once they are used up every day counts.
int DeductibleLeaveDays(int priorDays, int monthDays);
