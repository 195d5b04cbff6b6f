#include "domain/records/PersonStore.h"

#include "base/Settings.h"
#include "data/DbAction.h"
#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/records/AuditTrail.h"

#include <QFile>

namespace {

QString TextAt(const CDbRecordset& rs, int column)
{
    QString text;
    rs.GetValueString(column, text);
    return text;
}

// The profile's values in table order.
StatementParams ProfileParams(const PersonProfile& p)
{
    return {NumberParam(p.number),      TextParam(p.idNumber), TextParam(p.birthDate),   TextParam(p.hireDate),
            TextParam(p.workStartDate), TextParam(p.phone),    TextParam(p.bankAccount), TextParam(p.leaveDate),
            TextParam(p.leaveReason),   TextParam(p.note)};
}

const QStringList kProfileValueColumns = {"身份证号", "出生日期", "入职日期", "参加工作日期", "联系电话",
                                          "银行账号", "离职日期", "离职原因", "备注"};

// Inserts or replaces the profile row, inside the caller's transaction.
bool WriteProfile(CDbConnection& c, const PersonProfile& p)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select 员工号 from 员工档案 where 员工号=?") + ForUpdateClause(c.Engine()),
                 {NumberParam(p.number)}))
        return false;
    StatementParams params = ProfileParams(p);
    if (rs.IsEOF()) return ExecuteAndLog(c, InsertInto(kProfileTable), params);
    params.push_back(params.front());
    params.erase(params.begin());
    return ExecuteAndLog(c, UpdateSet(kProfileTable, kProfileValueColumns, {QStringLiteral("员工号")}), params);
}

bool SetAge(CDbConnection& c, const QString& number, int age, bool quietly)
{
    const ChangeStatement update =
        UpdateSet(QStringLiteral("员工"), {QStringLiteral("年龄")}, {QStringLiteral("员工号")});
    const StatementParams params{NumberParam(QString::number(age)), NumberParam(number)};
    return quietly ? ExecuteAndLogQuietly(c, update.sql, params, update.audited) : ExecuteAndLog(c, update, params);
}

}  // namespace

std::optional<PersonProfile> LoadProfile(CDbConnection& c, const QString& number)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select * from 员工档案 where 员工号=?"), {NumberParam(number)})) return std::nullopt;
    PersonProfile p;
    p.number = number;
    if (rs.IsEOF()) return p;
    QString* fields[] = {&p.idNumber,    &p.birthDate, &p.hireDate,    &p.workStartDate, &p.phone,
                         &p.bankAccount, &p.leaveDate, &p.leaveReason, &p.note};
    for (int i = 0; i < 9; ++i) *fields[i] = TextAt(rs, i + 1);
    return p;
}

std::optional<int> IdNumberOwner(CDbConnection& c, const QString& idNumber, const QString& exceptNumber)
{
    if (idNumber.isEmpty()) return std::nullopt;
    CDbRecordset rs;
    rs.SetConnection(&c);
    int owner = 0;
    if (!rs.Open(QStringLiteral("select 员工号 from 员工档案 where 身份证号=? and 员工号<>? order by 员工号"),
                 {TextParam(idNumber), NumberParam(exceptNumber)}) ||
        rs.IsEOF() || !rs.GetValueInt(0, owner))
        return std::nullopt;
    return owner;
}

QString CheckProfileAgainstDatabase(CDbConnection& c, const PersonProfile& p, const QDate& today)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    QString sex;
    if (rs.Open(QStringLiteral("select 性别 from 员工 where 员工号=?"), {NumberParam(p.number)}) && !rs.IsEOF())
        sex = TextAt(rs, 0).trimmed();
    return CheckProfile(p, sex, today, IdNumberOwner(c, NormalizedIdNumber(p.idNumber), p.number));
}

bool StoreProfile(CDbConnection& c, PersonProfile p, const QDate& today)
{
    p.idNumber = NormalizedIdNumber(p.idNumber);
    CDbTransaction transaction(c);
    if (!transaction.IsActive() || !WriteProfile(c, p)) return false;
    const QDate birth = DateOf(p.birthDate);
    if (birth.isValid() && !SetAge(c, p.number, AgeOn(birth, today), false)) return false;
    return transaction.Commit();
}

bool RecordLeaving(CDbConnection& c, const QString& number, const QDate& date, const QString& reason,
                   const QString& state)
{
    CDbTransaction transaction(c);
    if (!transaction.IsActive()) return false;
    std::optional<PersonProfile> profile = LoadProfile(c, number);
    if (!profile) return false;
    profile->leaveDate = DateText(date);
    profile->leaveReason = reason;
    if (!WriteProfile(c, *profile)) return false;
    const ChangeStatement update =
        UpdateSet(QStringLiteral("员工"), {QStringLiteral("人员状态")}, {QStringLiteral("员工号")});
    if (!ExecuteAndLog(c, update, {TextParam(state), NumberParam(number)})) return false;
    return transaction.Commit();
}

int EmployeeRecordCount(CDbConnection& c, const QString& number)
{
    static const char* const tables[] = {"工资", "考勤", "休假",     "培训",     "资源",
                                         "党员", "工会", "劳动合同", "员工档案", "调动记录"};
    QStringList counts;
    StatementParams params;
    for (const char* table : tables) {
        counts << QStringLiteral("(select count(*) from %1 where 员工号=?)").arg(QString::fromUtf8(table));
        params.push_back(NumberParam(number));
    }
    CDbRecordset rs;
    rs.SetConnection(&c);
    int total = 0;
    if (!rs.Open(QStringLiteral("select ") + counts.join(u'+'), params) || !rs.GetValueInt(0, total)) return -1;
    return total;
}

QString DeleteRefusedMessage(int records)
{
    return QStringLiteral("该员工有%1条记录，不能删除，请办理离职！").arg(records);
}

int UpdateChangedAges(CDbConnection& c, const QDate& today)
{
    CQuietFaults quiet(c);
    if (!HasPersonTables(c)) return -1;  // an older database not upgraded yet (read-only)
    CDbTransaction transaction(c, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive()) return -1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select y.员工号, y.年龄, d.出生日期 from 员工 y join 员工档案 d on d.员工号=y.员工号 "
                                "where d.出生日期 is not null and d.出生日期<>'' order by y.员工号")))
        return -1;
    std::vector<std::pair<QString, int>> changes;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QDate birth = DateOf(TextAt(rs, 2));
        if (!birth.isValid()) continue;
        int stored = 0;
        const bool known = rs.GetValueInt(1, stored) && !TextAt(rs, 1).isEmpty();
        const int age = AgeOn(birth, today);
        if (!known || stored != age) changes.emplace_back(TextAt(rs, 0), age);
    }
    for (const auto& [number, age] : changes)
        if (!SetAge(c, number, age, true)) return -1;
    if (!changes.empty() && !transaction.Commit()) return -1;
    return static_cast<int>(changes.size());
}

bool InsertTransfer(CDbConnection& c, const Transfer& t)
{
    return ExecuteAndLog(c, InsertInto(kTransferTable),
                         {NumberParam(t.number), TextParam(DateText(t.date)), TextParam(t.oldDepartment),
                          TextParam(t.newDepartment), TextParam(t.oldPost), TextParam(t.newPost), TextParam(t.reason)});
}

std::optional<std::pair<QString, QString>> CurrentPlace(CDbConnection& c, const QString& number)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select 现部门, 现职位 from 员工 where 员工号=?") + ForUpdateClause(c.Engine()),
                 {NumberParam(number)}) ||
        rs.IsEOF())
        return std::nullopt;
    return std::make_pair(TextAt(rs, 0), TextAt(rs, 1));
}

std::vector<LabourContract> LoadContracts(CDbConnection& c)
{
    std::vector<LabourContract> contracts;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select 员工号, 合同编号, 合同类型, 开始日期, 结束日期, 试用期结束日期 from 劳动合同 "
                                "order by 员工号, 开始日期")))
        return contracts;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        LabourContract k;
        rs.GetValueInt(0, k.employee);
        k.number = TextAt(rs, 1);
        k.type = TextAt(rs, 2);
        k.start = DateOf(TextAt(rs, 3));
        k.end = DateOf(TextAt(rs, 4));
        k.probationEnd = DateOf(TextAt(rs, 5));
        contracts.push_back(std::move(k));
    }
    return contracts;
}

std::vector<ReminderPerson> LoadReminderPeople(CDbConnection& c)
{
    std::vector<ReminderPerson> people;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(QStringLiteral("select y.员工号, y.员工名称, d.入职日期, d.离职日期 from 员工 y "
                                "left join 员工档案 d on d.员工号=y.员工号 order by y.员工号")))
        return people;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ReminderPerson p;
        rs.GetValueInt(0, p.number);
        p.name = TextAt(rs, 1).trimmed();
        p.hire = DateOf(TextAt(rs, 2));
        p.left = DateOf(TextAt(rs, 3));
        people.push_back(std::move(p));
    }
    return people;
}

ReminderWindows ReadReminderWindows(const QString& iniPath)
{
    ReminderWindows windows;
    auto read = [&](const char* key, int& days) {
        const std::optional<int> value =
            WholeNumber(ReadProfileString(QStringLiteral("Reminders"), QString::fromLatin1(key), QString(), iniPath));
        if (value && *value >= 0 && *value <= 3660) days = *value;
    };
    read("contract_days", windows.contractDays);
    read("probation_days", windows.probationDays);
    return windows;
}

std::vector<ReminderItem> LoadDueReminders(CDbConnection& c, const QDate& today, const ReminderWindows& windows)
{
    return DueReminders(LoadReminderPeople(c), LoadContracts(c), today, windows);
}

int LeaveDaysTaken(CDbConnection& c, const QString& number, int year)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    int days = 0;
    if (!rs.Open(QStringLiteral("select coalesce(sum(天数),0) from 休假 where 员工号=? and 年=?"),
                 {NumberParam(number), NumberParam(QString::number(year))}))
        return 0;
    rs.GetValueInt(0, days);
    return days;
}

bool RemindersHiddenOn(const QString& file, const QDate& day)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return DateOf(QString::fromUtf8(f.readAll())) == day;
}

bool HideRemindersOn(const QString& file, const QDate& day)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(DateText(day).toUtf8()) > 0;
}

bool HasPersonTables(CDbConnection& c)
{
    const std::optional<QStringList> tables = ListTables(c);
    return tables && tables->contains(kProfileTable) && tables->contains(kContractTable) &&
           tables->contains(kTransferTable);
}

PlaceAtSql PlaceAt(CDbConnection& c, Place place, const QString& employee, const QString& current, const QDate& day)
{
    if (!HasPersonTables(c)) return {current, {}};
    const QString newColumn = place == Place::Department ? QStringLiteral("新部门") : QStringLiteral("新职位");
    const QString oldColumn = place == Place::Department ? QStringLiteral("原部门") : QStringLiteral("原职位");
    const QString sql = QStringLiteral(
        "coalesce((select t.%1 from 调动记录 t where t.员工号=%3 and t.日期<=? order by t.日期 desc limit 1), "
        "(select t.%2 from 调动记录 t where t.员工号=%3 and t.日期>? order by t.日期 limit 1), %4)");
    const StatementParam dayText = TextParam(DateText(day));
    return {sql.arg(newColumn, oldColumn, employee, current), {dayText, dayText}};
}
