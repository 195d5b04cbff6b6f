#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the records an office keeps on each person, without any
// database or widget: the resident ID number, ages, the statutory annual
// leave, masked personal numbers and the list of due contracts.

// Dates of these records are stored as text "yyyy-MM-dd"; empty means none.
QString DateText(const QDate& date);
// The stored text as a date; an invalid date for an empty or malformed text.
QDate DateOf(const QString& text);

// The resident ID number: 18 characters, the 18th the check character of the
// first 17 digits (weights 7 9 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2 over "10X98765432").
// The number as stored: trimmed, a lowercase x as X.
QString NormalizedIdNumber(const QString& text);
// The check character of 17 digits; a null character when they are not 17 digits.
QChar IdCheckCharacter(QStringView first17);
// The problem with the number's own form, or empty: its length and characters,
// the check character, the birth date in characters 7 to 14.
QString IdNumberFormProblem(const QString& normalized);
// Of a number whose form is right: the birth date, and "男" or "女" by the 17th digit.
QDate IdBirthDate(const QString& normalized);
QString IdSex(const QString& normalized);

// One row of 员工档案, every value as text as it is stored.
struct PersonProfile
{
    QString number;  // 员工号
    QString idNumber, birthDate, hireDate, workStartDate, phone, bankAccount, leaveDate, leaveReason, note;
};

// The checks of a profile before it is stored, joined into one message
// (empty when it passes): the ID number's form, its birth date and sex against
// 出生日期 and the employee's 性别, the dates between 1900-01-01 and today
// (离职日期 not before 入职日期), the phone's characters. idOwner is the other
// employee who holds the same ID number already, if any.
QString CheckProfile(const PersonProfile& profile, const QString& sex, const QDate& today,
                     std::optional<int> idOwner = std::nullopt);

// Age in whole years on the day.
int AgeOn(const QDate& birth, const QDate& day);

// The statutory paid annual leave of the year: by the whole years of working
// life since 参加工作日期 that are complete at the end of the year (under 1: 0,
// under 10: 5, under 20: 10, else 15 days), and in the year of hiring pro rata
// (the calendar days from 入职日期 to the year's end ÷ 365 × N, rounded down).
// 0 without a valid 参加工作日期.
int AnnualLeaveDays(const QDate& workStart, const QDate& hire, int year);
// "本年应休年假N天，已休M天，剩余K天".
QString AnnualLeaveText(int entitled, int taken);

// An ID or bank account number as lists, exports and the profile card show
// it: the first 6 and last 4 characters, each other one as "*"; a number of
// 10 characters or fewer keeps only its last 4 (none of 4 or fewer).
QString MaskedNumber(const QString& text);

// ---- Labour contracts and their reminders ----

inline const QString kFixedTermContract = QStringLiteral("固定期限");
inline const QString kOpenEndedContract = QStringLiteral("无固定期限");
inline const QString kTaskContract = QStringLiteral("以完成一定工作任务为期限");
const QStringList& ContractTypes();

struct LabourContract
{
    int employee = 0;
    QString number;  // 合同编号
    QString type;
    QDate start, end, probationEnd;  // end invalid for an open-ended contract
};

// The checks of one contract, joined (empty when it passes): number, type and
// start given; an end after the start (none for 无固定期限, required for a fixed
// term); the probation end within the contract and at most 6 months after its
// start; no overlap with the employee's other contracts (others holds every
// contract of the database; the one with the same 合同编号 is the one replaced).
QString CheckContract(const LabourContract& contract, const std::vector<LabourContract>& others);

// The contract's dates as typed: each one given must be a date "yyyy-MM-dd"; joined
// messages naming the field, empty when they are.
QString ContractDateProblems(const QString& start, const QString& end, const QString& probationEnd);

struct ReminderWindows
{
    int contractDays = 30;
    int probationDays = 15;
};

struct ReminderPerson
{
    int number = 0;
    QString name;
    QDate hire;
    QDate left;  // 离职日期; a person who left by today is not reminded of
};

struct ReminderItem
{
    enum Kind { ContractEnds, ProbationEnds, NoContract, OpenEndedDue };
    Kind kind;
    int employee;
    QString name;
    QDate date;    // invalid when there is none (no contract and no hire date)
    int daysLeft;  // negative when past; 0 without a date
    QString What() const;
};

// What is due on the day, ordered by date (items without a date last), then employee:
// contracts whose end falls within the window or is past with no later contract;
// probations ending within their window; employees without any contract (dated a
// month after hiring, when a written contract is due by law); employees whose next
// contract must be open-ended (their last contract is the second fixed-term one in a
// row, or ends after 10 years in the company), when that contract's end is within
// the contract window.
std::vector<ReminderItem> DueReminders(const std::vector<ReminderPerson>& people,
                                       const std::vector<LabourContract>& contracts, const QDate& today,
                                       const ReminderWindows& windows);
// One line of tab-separated fields: date, "剩余N天" or "已过N天", 员工号, 姓名, what is due
// (date and days empty without a date).
QString ReminderLine(const ReminderItem& item);
