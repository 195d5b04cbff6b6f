#include "domain/records/PersonRules.h"

#include <algorithm>
#include <map>

namespace {

const QDate kEarliestDate(1900, 1, 1);

bool IsDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString DateText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QDate DateOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 10) return {};
    return QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
}

QString NormalizedIdNumber(const QString& text)
{
    QString id = text.trimmed();
    if (id.endsWith(u'x')) id[id.size() - 1] = u'X';
    return id;
}

QChar IdCheckCharacter(QStringView first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    if (first17.size() != 17 || !IsDigits(first17)) return {};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (first17[i].unicode() - u'0') * weights[i];
    return QChar::fromLatin1(checks[sum % 11]);
}

QDate IdBirthDate(const QString& normalized)
{
    if (normalized.size() != 18) return {};
    return QDate::fromString(normalized.mid(6, 8), QStringLiteral("yyyyMMdd"));
}

QString IdSex(const QString& normalized)
{
    if (normalized.size() != 18 || !normalized[16].isDigit()) return {};
    return (normalized[16].unicode() - u'0') % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

QString IdNumberFormProblem(const QString& normalized)
{
    const QStringView first17 = QStringView(normalized).left(17);
    if (normalized.size() != 18 || !IsDigits(first17) || !(normalized[17].isDigit() || normalized[17] == u'X'))
        return QStringLiteral("身份证号必须是18位，由数字和末位的X组成！");
    if (IdCheckCharacter(first17) != normalized[17]) return QStringLiteral("身份证号校验位不正确！");
    const QDate birth = IdBirthDate(normalized);
    if (!birth.isValid() || birth < kEarliestDate) return QStringLiteral("身份证号中的出生日期不正确！");
    return {};
}

QString CheckProfile(const PersonProfile& p, const QString& sex, const QDate& today, std::optional<int> idOwner)
{
    QString message;
    const QString id = NormalizedIdNumber(p.idNumber);
    const QDate birth = DateOf(p.birthDate);
    if (!id.isEmpty()) {
        const QString form = IdNumberFormProblem(id);
        message += form;
        if (form.isEmpty()) {
            if (birth.isValid() && IdBirthDate(id) != birth)
                message += QStringLiteral("身份证号中的出生日期与出生日期不一致！");
            if (!sex.isEmpty() && IdSex(id) != sex) message += QStringLiteral("身份证号与性别不一致！");
        }
        if (idOwner) message += QStringLiteral("该身份证号已经属于员工%1！").arg(*idOwner);
    }
    const std::pair<const char*, const QString*> dates[] = {{"出生日期", &p.birthDate},
                                                            {"入职日期", &p.hireDate},
                                                            {"参加工作日期", &p.workStartDate},
                                                            {"离职日期", &p.leaveDate}};
    for (const auto& [caption, text] : dates) {
        if (text->trimmed().isEmpty()) continue;
        const QDate date = DateOf(*text);
        if (!date.isValid() || date < kEarliestDate || date > today)
            message +=
                QStringLiteral("%1必须是1900-01-01到今天之间的日期（yyyy-MM-dd）！").arg(QString::fromUtf8(caption));
    }
    const QDate hire = DateOf(p.hireDate), left = DateOf(p.leaveDate);
    if (hire.isValid() && left.isValid() && left < hire) message += QStringLiteral("离职日期不能早于入职日期！");
    const bool phoneOk = std::all_of(p.phone.begin(), p.phone.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-';
    });
    if (!phoneOk) message += QStringLiteral("联系电话只能包含数字、空格、+和-！");
    return message;
}

int AgeOn(const QDate& birth, const QDate& day)
{
    if (!birth.isValid() || !day.isValid()) return 0;
    int age = day.year() - birth.year();
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day())) --age;
    return age;
}

int AnnualLeaveDays(const QDate& workStart, const QDate& hire, int year)
{
    if (!workStart.isValid()) return 0;
    const QDate yearEnd(year, 12, 31);
    const int working = AgeOn(workStart, yearEnd);
    const int full = working < 1 ? 0 : working < 10 ? 5 : working < 20 ? 10 : 15;
    if (!hire.isValid() || hire.year() != year) return hire.isValid() && hire.year() > year ? 0 : full;
    const qint64 remaining = hire.daysTo(yearEnd) + 1;
    return static_cast<int>(std::min<qint64>(full, remaining * full / 365));
}

QString AnnualLeaveText(int entitled, int taken)
{
    return QStringLiteral("本年应休年假%1天，已休%2天，剩余%3天")
        .arg(entitled)
        .arg(taken)
        .arg(std::max(0, entitled - taken));
}

QString MaskedNumber(const QString& text)
{
    const qsizetype n = text.size();
    if (n <= 4) return QString(n, u'*');
    if (n <= 10) return QString(n - 4, u'*') + text.right(4);
    return text.left(6) + QString(n - 10, u'*') + text.right(4);
}

// ---- Contracts ----

const QStringList& ContractTypes()
{
    static const QStringList types = {kFixedTermContract, kOpenEndedContract, kTaskContract};
    return types;
}

namespace {

// The last day a contract covers; far in the future for one without an end.
QDate LastDay(const LabourContract& c) { return c.end.isValid() ? c.end : QDate(9999, 12, 31); }

}  // namespace

QString CheckContract(const LabourContract& c, const std::vector<LabourContract>& others)
{
    QString message;
    if (c.number.trimmed().isEmpty()) message += QStringLiteral("合同编号不能为空！");
    if (!ContractTypes().contains(c.type)) message += QStringLiteral("合同类型不正确！");
    if (!c.start.isValid()) message += QStringLiteral("开始日期不能为空！");
    if (c.type == kOpenEndedContract && c.end.isValid()) message += QStringLiteral("无固定期限合同没有结束日期！");
    if (c.type == kFixedTermContract && !c.end.isValid()) message += QStringLiteral("固定期限合同必须有结束日期！");
    if (c.start.isValid() && c.end.isValid() && c.end <= c.start)
        message += QStringLiteral("结束日期必须晚于开始日期！");
    if (c.start.isValid() && c.probationEnd.isValid()) {
        if (c.probationEnd < c.start || c.probationEnd > LastDay(c))
            message += QStringLiteral("试用期结束日期必须在合同期限内！");
        else if (c.probationEnd > c.start.addMonths(6))
            message += QStringLiteral("试用期不能超过6个月！");
    }
    if (c.start.isValid()) {
        for (const LabourContract& o : others) {
            if (o.employee != c.employee || o.number == c.number || !o.start.isValid()) continue;
            if (c.start <= LastDay(o) && o.start <= LastDay(c)) {
                message += QStringLiteral("与该员工的合同%1期限重叠！").arg(o.number);
                break;
            }
        }
    }
    return message;
}

QString ContractDateProblems(const QString& start, const QString& end, const QString& probationEnd)
{
    QString message;
    const std::pair<const char*, const QString*> dates[] = {
        {"开始日期", &start}, {"结束日期", &end}, {"试用期结束日期", &probationEnd}};
    for (const auto& [caption, text] : dates)
        if (!text->trimmed().isEmpty() && !DateOf(*text).isValid())
            message += QStringLiteral("%1必须是yyyy-MM-dd格式的日期！").arg(QString::fromUtf8(caption));
    return message;
}

QString ReminderItem::What() const
{
    switch (kind) {
    case ContractEnds: return daysLeft < 0 ? QStringLiteral("合同已到期") : QStringLiteral("合同即将到期");
    case ProbationEnds: return QStringLiteral("试用期即将结束");
    case NoContract: return QStringLiteral("未签订劳动合同");
    case OpenEndedDue: return QStringLiteral("应订立无固定期限劳动合同");
    }
    return {};
}

std::vector<ReminderItem> DueReminders(const std::vector<ReminderPerson>& people,
                                       const std::vector<LabourContract>& contracts, const QDate& today,
                                       const ReminderWindows& windows)
{
    std::map<int, std::vector<const LabourContract*>> byEmployee;
    for (const LabourContract& c : contracts)
        if (c.start.isValid()) byEmployee[c.employee].push_back(&c);
    std::vector<ReminderItem> items;
    auto add = [&](ReminderItem::Kind kind, const ReminderPerson& p, const QDate& date) {
        items.push_back({kind, p.number, p.name, date, date.isValid() ? static_cast<int>(today.daysTo(date)) : 0});
    };
    for (const ReminderPerson& p : people) {
        if (p.left.isValid() && p.left <= today) continue;
        auto found = byEmployee.find(p.number);
        if (found == byEmployee.end()) {
            add(ReminderItem::NoContract, p, p.hire.isValid() ? p.hire.addMonths(1) : QDate());
            continue;
        }
        std::vector<const LabourContract*>& own = found->second;
        std::sort(own.begin(), own.end(), [](const auto* a, const auto* b) { return a->start < b->start; });
        for (const LabourContract* c : own)
            if (c->probationEnd.isValid() && c->probationEnd >= today &&
                today.daysTo(c->probationEnd) <= windows.probationDays)
                add(ReminderItem::ProbationEnds, p, c->probationEnd);
        // Only the latest contract can be due: a later one follows every other.
        const LabourContract& last = *own.back();
        if (!last.end.isValid() || today.daysTo(last.end) > windows.contractDays) continue;
        add(ReminderItem::ContractEnds, p, last.end);
        const bool secondFixed =
            last.type == kFixedTermContract && own.size() >= 2 && own[own.size() - 2]->type == kFixedTermContract;
        const QDate since = p.hire.isValid() ? p.hire : own.front()->start;
        if (last.type == kFixedTermContract && (secondFixed || since.addYears(10) <= last.end))
            add(ReminderItem::OpenEndedDue, p, last.end);
    }
    std::stable_sort(items.begin(), items.end(), [](const ReminderItem& a, const ReminderItem& b) {
        if (a.date.isValid() != b.date.isValid()) return a.date.isValid();
        if (a.date != b.date) return a.date < b.date;
        return a.employee < b.employee;
    });
    return items;
}

QString ReminderLine(const ReminderItem& item)
{
    QString days;
    if (item.date.isValid())
        days = item.daysLeft < 0 ? QStringLiteral("已过%1天").arg(-item.daysLeft)
                                 : QStringLiteral("剩余%1天").arg(item.daysLeft);
    return QStringList{DateText(item.date), days, QString::number(item.employee), item.name, item.What()}.join(u'\t');
}
