#pragma once
#include "data/StatementParams.h"
#include "domain/records/PersonRules.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class CDbConnection;

// The person records in the database: each change is one transaction with its
// 操作日志 rows, so that the employee, profile, contract and transfer rows change
// together or not at all. A failed change shows the failed statement (or the
// fault of the action) as ExecuteAndLog does and stores nothing.

inline const QString kProfileTable = QStringLiteral("员工档案");
inline const QString kContractTable = QStringLiteral("劳动合同");
inline const QString kTransferTable = QStringLiteral("调动记录");

// The profile of the employee; an empty one (number set) when none is stored;
// none when it cannot be read.
std::optional<PersonProfile> LoadProfile(CDbConnection& connection, const QString& number);
// The other employee who holds the ID number, if any.
std::optional<int> IdNumberOwner(CDbConnection& connection, const QString& idNumber, const QString& exceptNumber);
// CheckProfile with the employee's 性别 and the ID number's owner as the database holds them.
QString CheckProfileAgainstDatabase(CDbConnection& connection, const PersonProfile& profile, const QDate& today);

// Stores the profile (the ID number normalized) and, when it has a birth date,
// the employee's 年龄 on the day.
bool StoreProfile(CDbConnection& connection, PersonProfile profile, const QDate& today);

// Leaving: the profile's 离职日期 and 离职原因 and the employee's 人员状态.
bool RecordLeaving(CDbConnection& connection, const QString& number, const QDate& date, const QString& reason,
                   const QString& state);
// The state a leaving is proposed to set: "离职" when the list holds it.
inline const QString kLeavingState = QStringLiteral("离职");

// The rows of the employee in 工资, 考勤, 休假, 培训, 资源, 党员, 工会, 劳动合同,
// 员工档案 and 调动记录 (a history of moves is a record too); -1 when they cannot be counted.
int EmployeeRecordCount(CDbConnection& connection, const QString& number);
QString DeleteRefusedMessage(int records);

// The employee's 年龄 at the age on the day, for every employee whose profile
// has a birth date and whose stored age differs: one transaction with its
// 操作日志 rows, quiet (a read-only or busy database is left as it is). The
// number of ages changed; -1 when nothing could be written.
int UpdateChangedAges(CDbConnection& connection, const QDate& today);

// One row of 调动记录, inside the caller's transaction.
struct Transfer
{
    QString number;
    QDate date;
    QString oldDepartment, newDepartment, oldPost, newPost, reason;
};
bool InsertTransfer(CDbConnection& connection, const Transfer& transfer);
// The employee's stored 现部门 and 现职位; none when there is no such row.
std::optional<std::pair<QString, QString>> CurrentPlace(CDbConnection& connection, const QString& number);

std::vector<LabourContract> LoadContracts(CDbConnection& connection);
std::vector<ReminderPerson> LoadReminderPeople(CDbConnection& connection);
// The [Reminders] section of the settings file: contract_days and probation_days.
ReminderWindows ReadReminderWindows(const QString& iniPath);
std::vector<ReminderItem> LoadDueReminders(CDbConnection& connection, const QDate& today,
                                           const ReminderWindows& windows);

// The sum of the employee's 休假 days in the year.
int LeaveDaysTaken(CDbConnection& connection, const QString& number, int year);

// "不再提醒今天": the day is kept in the file (in the working folder) until another day.
bool RemindersHiddenOn(const QString& file, const QDate& day);
bool HideRemindersOn(const QString& file, const QDate& day);

// Whether the database holds the person records' tables (a read-only database
// of an older version may not have them yet).
bool HasPersonTables(CDbConnection& connection);

// An SQL expression for the employee's department (or post) as it was at the end
// of the day: the 新部门 of the last move up to then, else the 原部门 of the first
// move after it, else the current one. employee and current are expressions of
// the statement (as "g.员工号", "y.现部门"); the two parameters, in order, both
// take the day as text. Without the moves' table: the current one, and no parameters.
struct PlaceAtSql
{
    QString expression;
    StatementParams params;
};
enum class Place { Department, Post };
PlaceAtSql PlaceAt(CDbConnection& connection, Place place, const QString& employee, const QString& current,
                   const QDate& day);
