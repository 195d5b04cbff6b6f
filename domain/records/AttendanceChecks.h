#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class CDbRecordset;

// The checks of new attendance before it is stored (screen and import alike),
// and the notice that a month already paid has changed underneath its salary.

// The leave screen's ranges of the year and month, read on the leading digits:
// "允许的年份为2000-2050", "允许的月份为1-12", each failing one's message joined.
QString YearMonthRangeRefusal(const QString& year, const QString& month);
// The same for entries whose emptiness has a message of its own: an empty one passes here.
QString TypedYearMonthRangeRefusal(const QString& year, const QString& month);
// The month a payroll screen is to show, as typed (trimmed): "年不能为空！",
// "月不能为空！", the ranges, then "年、月必须是整数！"; empty when it can be shown.
QString ShownMonthRefusal(const QString& year, const QString& month);

// The month's figures as typed: 迟到时间 and 加班时间 whole numbers from 0 to
// 744, 出差天数 from 0 to the days of that month (31 while the month is not
// one); each failing check's message, in that order.
QStringList AttendanceFigureRefusals(const QString& year, const QString& month, const QString& lateHours,
                                     const QString& overtimeHours, const QString& travelDays);

// The month of the employee's year whose 工资 row the change of attendance (that
// month) or leave (that month and the later ones, whose leave allowance it
// moves) makes out of date; none when there is none or it cannot be read.
std::optional<int> PaidMonthChanged(CDbRecordset& rs, const QString& employee, const QString& year,
                                    const QString& month, bool laterMonthsToo);

// "该员工YYYY年M月的工资已经计算，考勤或休假改变后请重新计算工资。"
QString PaidMonthNotice(int year, int month);
