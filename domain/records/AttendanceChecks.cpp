#include "domain/records/AttendanceChecks.h"

#include "data/DbRecordset.h"
#include "data/NumberText.h"

#include <QDate>

namespace {

constexpr int kMostHours = 744;  // the hours of a month of 31 days

bool InRange(const QString& text, int low, int high)
{
    const std::optional<int> value = WholeNumber(text);
    return value && *value >= low && *value <= high;
}

}  // namespace

QString YearMonthRangeRefusal(const QString& year, const QString& month)
{
    QString message;
    const int y = LeadingInteger(year);
    const int m = LeadingInteger(month);
    if (y < 2000 || y > 2050) message += QStringLiteral("允许的年份为2000-2050");
    if (m < 1 || m > 12) message += QStringLiteral("允许的月份为1-12");
    return message;
}

QString TypedYearMonthRangeRefusal(const QString& year, const QString& month)
{
    return YearMonthRangeRefusal(year.isEmpty() ? QStringLiteral("2000") : year,
                                 month.isEmpty() ? QStringLiteral("1") : month);
}

QString ShownMonthRefusal(const QString& year, const QString& month)
{
    QString message;
    if (year.isEmpty()) message += QStringLiteral("年不能为空！");
    if (month.isEmpty()) message += QStringLiteral("月不能为空！");
    message += TypedYearMonthRangeRefusal(year, month);
    if (message.isEmpty() && (!WholeNumber(year) || !WholeNumber(month)))
        message += QStringLiteral("年、月必须是整数！");
    return message;
}

QStringList AttendanceFigureRefusals(const QString& year, const QString& month, const QString& lateHours,
                                     const QString& overtimeHours, const QString& travelDays)
{
    QStringList messages;
    if (!InRange(lateHours, 0, kMostHours)) messages << QStringLiteral("迟到时间必须是0到%1之间的整数").arg(kMostHours);
    if (!InRange(overtimeHours, 0, kMostHours))
        messages << QStringLiteral("加班时间必须是0到%1之间的整数").arg(kMostHours);
    const QDate first(LeadingInteger(year), LeadingInteger(month), 1);
    const int days = YearMonthRangeRefusal(year, month).isEmpty() && first.isValid() ? first.daysInMonth() : 31;
    if (!InRange(travelDays, 0, days)) messages << QStringLiteral("出差天数必须是0到%1之间的整数").arg(days);
    return messages;
}

std::optional<int> PaidMonthChanged(CDbRecordset& rs, const QString& employee, const QString& year,
                                    const QString& month, bool laterMonthsToo)
{
    const QString sql = QStringLiteral("select min(月) as m from 工资 where 员工号=? and 年=? and ") +
                        (laterMonthsToo ? QStringLiteral("月>=?") : QStringLiteral("月=?"));
    QString text;
    int paid = 0;
    if (!rs.Open(sql, {NumberParam(employee), NumberParam(year), NumberParam(month)}) || rs.IsEOF() ||
        !rs.GetValueString(QStringLiteral("m"), text) || text.isEmpty() || !rs.GetValueInt(QStringLiteral("m"), paid))
        return std::nullopt;
    return paid;
}

QString PaidMonthNotice(int year, int month)
{
    return QStringLiteral("该员工%1年%2月的工资已经计算，考勤或休假改变后请重新计算工资。").arg(year).arg(month);
}
