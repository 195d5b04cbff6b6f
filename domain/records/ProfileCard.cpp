#include "domain/records/ProfileCard.h"

#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/records/PersonStore.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"

namespace {

// Every row of the statement as its list texts; none when it failed.
std::optional<std::vector<QStringList>> Read(CDbConnection& c, const QString& sql, const StatementParams& params)
{
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (!rs.Open(sql, params)) return std::nullopt;
    std::vector<QStringList> rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs.GetFieldCount(); ++i) row << rs.GetFieldText(i).trimmed();
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

std::optional<ProfileCard> LoadProfileCard(CDbConnection& c, const QString& number, int year)
{
    CDbTransaction snapshot(c, CDbTransaction::Failures::Reported, CDbTransaction::Access::Snapshot);
    if (!snapshot.IsActive()) return std::nullopt;
    const StatementParams byNumber{NumberParam(number)};
    const auto employee =
        Read(c,
             QStringLiteral("select 员工号, 员工名称, 性别, 年龄, 文化程度, 毕业学校, 人员状态, 现部门, "
                            "现职位 from 员工 where 员工号=?"),
             byNumber);
    if (!employee || employee->empty()) return std::nullopt;
    const QStringList& e = employee->front();
    const std::optional<PersonProfile> profile = LoadProfile(c, number);
    if (!profile) return std::nullopt;

    ProfileCard card;
    card.title = QStringLiteral("员工档案卡  %1 %2").arg(e.value(0), e.value(1));
    const QStringList pairs[] = {
        {"员工号", e.value(0)},
        {"姓名", e.value(1)},
        {"性别", e.value(2)},
        {"年龄", e.value(3)},
        {"文化程度", e.value(4)},
        {"毕业学校", e.value(5)},
        {"人员状态", e.value(6)},
        {"部门", e.value(7)},
        {"职位", e.value(8)},
        {"身份证号", MaskedNumber(profile->idNumber)},
        {"出生日期", profile->birthDate},
        {"入职日期", profile->hireDate},
        {"参加工作日期", profile->workStartDate},
        {"联系电话", profile->phone},
        {"银行账号", MaskedNumber(profile->bankAccount)},
        {"离职日期", profile->leaveDate},
        {"离职原因", profile->leaveReason},
        {"备注", profile->note},
    };
    CardSection person{QStringLiteral("基本信息"), {"项目", "内容", "项目", "内容"}, {}};
    for (size_t i = 0; i < std::size(pairs); i += 2) person.rows.push_back(pairs[i] + pairs[i + 1]);
    card.sections.push_back(std::move(person));

    const QString yearText = QString::number(year);
    struct Part
    {
        const char* caption;
        QStringList headers;
        QString sql;
        StatementParams params;
    };
    const Part parts[] = {
        {"劳动合同",
         {"合同编号", "合同类型", "开始日期", "结束日期", "试用期结束日期"},
         QStringLiteral("select 合同编号, 合同类型, 开始日期, 结束日期, 试用期结束日期 from 劳动合同 where 员工号=? "
                        "order by 开始日期"),
         byNumber},
        {"调动记录",
         {"日期", "原部门", "新部门", "原职位", "新职位", "原因"},
         QStringLiteral("select 日期, 原部门, 新部门, 原职位, 新职位, 原因 from 调动记录 where 员工号=? order by 日期"),
         byNumber},
        {"培训",
         {"培训名称", "培训日期", "简介"},
         QStringLiteral("select 培训名称, 培训日期, 简介 from 培训 where 员工号=? order by 培训日期"),
         byNumber},
        {"本年考勤和休假",
         {"年", "迟到时间", "加班时间", "出差天数", "休假天数"},
         QStringLiteral("select ?, (select coalesce(sum(迟到时间),0) from 考勤 where 员工号=? and 年=?), "
                        "(select coalesce(sum(加班时间),0) from 考勤 where 员工号=? and 年=?), "
                        "(select coalesce(sum(出差天数),0) from 考勤 where 员工号=? and 年=?), "
                        "(select coalesce(sum(天数),0) from 休假 where 员工号=? and 年=?)"),
         {NumberParam(yearText), NumberParam(number), NumberParam(yearText), NumberParam(number), NumberParam(yearText),
          NumberParam(number), NumberParam(yearText), NumberParam(number), NumberParam(yearText)}},
        {"最近12个月工资",
         {"年", "月", "基本工资", "个人所得税", "税后工资"},
         QStringLiteral("select 年, 月, 基本工资, 个人所得税, 税后工资 from 工资 where 员工号=? "
                        "order by 年 desc, 月 desc limit 12"),
         byNumber},
        {"党员", {"入党时间", "简介"}, QStringLiteral("select 入党时间, 简介 from 党员 where 员工号=?"), byNumber},
        {"工会",
         {"时间", "内容", "记录"},
         QStringLiteral("select 时间, 内容, 记录 from 工会 where 员工号=? order by 时间"),
         byNumber},
    };
    for (const Part& part : parts) {
        // Salary figures only for a role that sees them (the server refuses them to the others too).
        if (StatementReads(part.sql, QStringLiteral("工资")) && !SessionSeesPay(c)) continue;
        const auto rows = Read(c, part.sql, part.params);
        if (!rows) return std::nullopt;
        card.sections.push_back({QString::fromUtf8(part.caption), part.headers, *rows});
    }
    return card;
}
