#include "domain/operations/DemoData.h"

#include "data/DbConnection.h"
#include "domain/payroll/MonthPay.h"
#include "domain/records/Schema.h"

#include <QStringList>

#include <map>

namespace {

bool InsertRow(CDbConnection& connection, const char* table, const QStringList& values)
{
    const TableDef* def = FindAnyTable(QString::fromUtf8(table));
    if (!def || def->columns.size() != static_cast<size_t>(values.size())) return false;
    StatementParams params;
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        params.push_back({values[i], def->columns[i].paramClass()});
        marks << QStringLiteral("?");
    }
    return connection.Execute(
        QStringLiteral("insert into %1 values(%2)").arg(QString::fromUtf8(table), marks.join(u',')), params, 1);
}

struct Employee
{
    int number;
    const char* name;
    const char* sex;
    int age;
    const char* education;
    const char* school;
    const char* state;
    const char* formerDepartment;
    const char* formerPost;
    const char* department;
    const char* post;
    int basicPay;
};

const Employee kEmployees[] = {
    {1001, "张伟", "男", 45, "硕士", "清华大学", "在职", "技术部", "部门经理", "总经理办公室", "总经理", 12000},
    {1002, "王芳", "女", 38, "本科", "复旦大学", "在职", "人事部", "职员", "人事部", "部门经理", 8000},
    {1003, "李娜", "女", 29, "本科", "南京大学", "在职", "人事部", "职员", "人事部", "职员", 4500},
    {1004, "刘洋", "男", 33, "硕士", "浙江大学", "在职", "技术部", "工程师", "技术部", "主管", 9000},
    {1005, "陈静", "女", 27, "本科", "武汉大学", "在职", "技术部", "工程师", "技术部", "工程师", 6500},
    {1006, "杨磊", "男", 41, "大专", "上海交通职业技术学院", "在职", "销售部", "职员", "销售部", "部门经理", 7500},
    {1007, "赵敏", "女", 25, "本科", "中山大学", "试用", "销售部", "职员", "销售部", "职员", 3333},
    {1008, "黄强", "男", 36, "本科", "四川大学", "在职", "财务部", "职员", "财务部", "部门经理", 8500},
    {1009, "周婷", "女", 31, "硕士", "厦门大学", "在职", "财务部", "职员", "财务部", "职员", 5200},
    {1010, "吴刚", "男", 52, "高中", "北京市第四中学", "在职", "行政部", "职员", "行政部", "主管", 4800},
    {1011, "徐丽", "女", 58, "大专", "天津职业大学", "退休", "行政部", "职员", "行政部", "职员", 3000},
    {1012, "孙浩", "男", 30, "本科", "哈尔滨工业大学", "离职", "技术部", "工程师", "技术部", "工程师", 6000},
};

constexpr int kYear = 2026;

// Late hours, overtime hours and travel days per employee and month (January to March).
struct Attendance
{
    int number, month, late, overtime, travel;
};
const Attendance kAttendance[] = {
    {1001, 1, 0, 6, 3},  {1001, 2, 0, 4, 2},  {1001, 3, 1, 8, 4}, {1002, 1, 0, 2, 0}, {1002, 2, 1, 0, 0},
    {1002, 3, 0, 3, 1},  {1003, 1, 2, 0, 0},  {1003, 2, 0, 5, 0}, {1003, 3, 3, 2, 0}, {1004, 1, 0, 12, 2},
    {1004, 2, 0, 10, 1}, {1004, 3, 0, 16, 3}, {1005, 1, 1, 8, 0}, {1005, 2, 4, 6, 0}, {1005, 3, 0, 9, 1},
    {1006, 1, 0, 0, 6},  {1006, 2, 2, 0, 5},  {1006, 3, 0, 1, 7}, {1007, 1, 5, 0, 2}, {1007, 2, 3, 2, 1},
    {1008, 1, 0, 4, 0},  {1008, 2, 0, 6, 1},  {1008, 3, 0, 5, 0}, {1009, 1, 1, 0, 0}, {1009, 2, 0, 3, 0},
    {1010, 1, 0, 0, 0},  {1010, 2, 1, 0, 0},
};

struct Leave
{
    int number, month, days;
};
const Leave kLeave[] = {
    {1002, 1, 3}, {1002, 2, 5},  {1002, 3, 4}, {1003, 2, 2}, {1005, 1, 6}, {1005, 3, 6},
    {1006, 2, 1}, {1007, 1, 12}, {1008, 3, 2}, {1009, 1, 4}, {1009, 2, 7},
};

int LeaveDays(int number, int month)
{
    int days = 0;
    for (const Leave& l : kLeave)
        if (l.number == number && l.month == month) days += l.days;
    return days;
}

QString N(int v) { return QString::number(v); }
QString S(const char* v) { return QString::fromUtf8(v); }

}  // namespace

bool InsertDemoData(CDbConnection& c)
{
    bool ok = true;
    const char* departments[] = {"总经理办公室", "人事部", "财务部", "技术部", "销售部", "行政部"};
    const char* states[] = {"在职", "试用", "离职", "退休"};
    const char* posts[] = {"总经理", "部门经理", "主管", "工程师", "职员"};
    for (int i = 0; i < 6; ++i) ok &= InsertRow(c, "部门", {N(i + 1), S(departments[i])});
    for (int i = 0; i < 4; ++i) ok &= InsertRow(c, "人员状态", {N(i + 1), S(states[i])});
    for (int i = 0; i < 5; ++i) ok &= InsertRow(c, "职务", {N(i + 1), S(posts[i])});

    std::map<int, int> basicPay;
    for (const Employee& e : kEmployees) {
        basicPay[e.number] = e.basicPay;
        ok &= InsertRow(c, "员工",
                        {N(e.number), S(e.name), S(e.sex), N(e.age), S(e.education), S(e.school), S(e.state),
                         S(e.formerDepartment), S(e.formerPost), S(e.department), S(e.post)});
    }
    for (const Attendance& a : kAttendance)
        ok &= InsertRow(c, "考勤", {N(a.number), N(kYear), N(a.month), N(a.late), N(a.overtime), N(a.travel)});
    for (const Leave& l : kLeave) ok &= InsertRow(c, "休假", {N(l.number), N(kYear), N(l.month), N(l.days)});

    // Salaries for the months with attendance, computed as the salary screen does, with their details.
    std::map<int, const Employee*> employees;
    for (const Employee& e : kEmployees) employees[e.number] = &e;
    for (const Attendance& a : kAttendance) {
        MonthPayInput in;
        in.basicPay = N(basicPay[a.number]);
        in.attendance.lateHours = a.late;
        in.attendance.overtimeHours = a.overtime;
        in.attendance.travelDays = a.travel;
        in.attendance.monthLeaveDays = LeaveDays(a.number, a.month);
        for (int m = 1; m < a.month; ++m) in.attendance.priorLeaveDays += LeaveDays(a.number, m);
        in.department = S(employees[a.number]->department);
        in.post = S(employees[a.number]->post);
        const MonthPay pay = *ComputeMonthPay(in, nullptr).pay;
        const SalaryFigures& f = pay.figures;
        ok &= InsertRow(c, "工资",
                        {N(a.number), N(kYear), N(a.month), in.basicPay, f.pension, f.medical, f.unemployment,
                         f.workInjury, f.maternity, f.housingFund, f.unionFee, f.incomeTax, f.netPay}) &&
              StorePayDetail(c, a.number, kYear, a.month, pay);
    }

    const char* training[][4] = {
        {"1003", "劳动法实务", "2025-11-12", "新劳动合同法要点与案例"},
        {"1003", "薪酬管理", "2026-03-08", "薪酬体系设计与个税计算"},
        {"1004", "项目管理", "2025-09-20", "敏捷开发与团队协作"},
        {"1005", "数据库设计", "2026-01-15", "关系模型与查询优化"},
        {"1005", "信息安全", "2026-02-26", "口令、权限与数据保护"},
        {"1006", "商务谈判", "2025-10-10", "客户沟通与合同谈判技巧"},
        {"1007", "新员工入职培训", "2026-01-05", "公司制度、文化与安全须知"},
        {"1009", "财务报表分析", "2026-02-18", "资产负债表与现金流量表"},
    };
    for (const auto& t : training) ok &= InsertRow(c, "培训", {S(t[0]), S(t[1]), S(t[2]), S(t[3])});

    const char* resources[][7] = {
        {"1001", "是", "2018-06", "养老补充保险", "5000", "补充医疗", "3000"},
        {"1002", "否", "", "养老补充保险", "3000", "补充医疗", "2000"},
        {"1004", "是", "2021-03", "意外伤害险", "2000", "补充医疗", "2500"},
        {"1006", "否", "", "意外伤害险", "1500", "门诊医疗", "800.50"},
        {"1008", "是", "2019-09", "养老补充保险", "3000", "补充医疗", "2000"},
    };
    for (const auto& r : resources)
        ok &= InsertRow(c, "资源", {S(r[0]), S(r[1]), S(r[2]), S(r[3]), S(r[4]), S(r[5]), S(r[6])});

    const char* party[][3] = {
        {"1001", "2003-07-01", "公司党支部书记"},
        {"1002", "2010-06-18", "支部组织委员"},
        {"1008", "2012-05-04", "支部宣传委员"},
        {"1010", "1995-10-01", "老党员，多次获评优秀党员"},
    };
    for (const auto& p : party) ok &= InsertRow(c, "党员", {S(p[0]), S(p[1]), S(p[2])});

    const char* unionRows[][4] = {
        {"1002", "2026-01-20", "新春联欢会", "全体员工参加，表彰年度优秀员工十名"},
        {"1002", "2026-03-08", "三八妇女节活动", "组织女职工踏青，发放节日慰问品"},
        {"1010", "2026-02-15", "困难职工慰问", "走访困难职工三户，送去慰问金"},
        {"1006", "2026-03-22", "职工篮球赛", "销售部与技术部友谊赛，比分 56:52"},
    };
    for (const auto& u : unionRows) ok &= InsertRow(c, "工会", {S(u[0]), S(u[1]), S(u[2]), S(u[3])});

    // The profiles (ID numbers of the test region 110101), contracts and moves.
    const char* profiles[][7] = {
        {"1001", "110101198103150110", "1981-03-15", "2010-03-01", "2003-07-01", "", ""},
        {"1002", "110101198706150101", "1987-06-15", "2012-05-01", "2010-07-01", "", ""},
        {"1003", "110101199609150104", "1996-09-15", "2019-07-01", "2019-07-01", "", ""},
        {"1004", "110101199211150112", "1992-11-15", "2016-04-01", "2015-07-01", "", ""},
        {"1005", "110101199902150103", "1999-02-15", "2021-07-01", "2021-07-01", "", ""},
        {"1006", "110101198405150116", "1984-05-15", "2014-02-01", "2006-07-01", "", ""},
        {"1007", "110101200008150104", "2000-08-15", "2025-12-01", "2023-07-01", "", ""},
        {"1008", "110101198912150110", "1989-12-15", "2013-09-01", "2012-07-01", "", ""},
        {"1009", "110101199501150102", "1995-01-15", "2018-03-01", "2017-07-01", "", ""},
        {"1010", "110101197304150112", "1973-04-15", "2000-01-01", "1992-07-01", "", ""},
        {"1011", "110101196710150105", "1967-10-15", "1995-01-01", "1988-07-01", "2025-01-31", "退休"},
        {"1012", "110101199507150111", "1995-07-15", "2020-07-01", "2018-07-01", "2023-06-30", "合同到期不再续签"},
    };
    for (const auto& d : profiles)
        ok &= InsertRow(c, "员工档案",
                        {S(d[0]), S(d[1]), S(d[2]), S(d[3]), S(d[4]), QStringLiteral("13800000000"),
                         QStringLiteral("62220200000000") + S(d[0]), S(d[5]), S(d[6]), QString()});
    const char* contracts[][6] = {
        {"1001", "HT-2010-01", "固定期限", "2010-03-01", "2013-02-28", "2010-05-31"},
        {"1001", "HT-2013-01", "固定期限", "2013-03-01", "2016-02-29", ""},
        {"1001", "HT-2016-01", "无固定期限", "2016-03-01", "", ""},
        {"1002", "HT-2012-01", "固定期限", "2012-05-01", "2015-04-30", "2012-07-31"},
        {"1002", "HT-2015-01", "无固定期限", "2015-05-01", "", ""},
        {"1003", "HT-2019-01", "固定期限", "2019-07-01", "2022-06-30", "2019-09-30"},
        {"1003", "HT-2022-01", "固定期限", "2022-07-01", "2027-06-30", ""},
        {"1004", "HT-2016-02", "固定期限", "2016-04-01", "2021-03-31", "2016-06-30"},
        {"1004", "HT-2021-01", "无固定期限", "2021-04-01", "", ""},
        {"1005", "HT-2021-02", "固定期限", "2021-07-01", "2024-06-30", "2021-09-30"},
        {"1005", "HT-2024-01", "固定期限", "2024-07-01", "2027-06-30", ""},
        {"1006", "HT-2014-01", "无固定期限", "2014-02-01", "", ""},
        {"1007", "HT-2025-01", "固定期限", "2025-12-01", "2028-11-30", "2026-05-31"},
        {"1008", "HT-2013-02", "固定期限", "2013-09-01", "2018-08-31", "2013-11-30"},
        {"1008", "HT-2018-01", "无固定期限", "2018-09-01", "", ""},
        {"1009", "HT-2018-02", "固定期限", "2018-03-01", "2021-02-28", "2018-05-31"},
        {"1009", "HT-2021-03", "固定期限", "2021-03-01", "2027-01-31", ""},
        {"1010", "HT-2000-01", "无固定期限", "2000-01-01", "", ""},
        {"1011", "HT-1995-01", "无固定期限", "1995-01-01", "", ""},
        {"1012", "HT-2020-01", "固定期限", "2020-07-01", "2023-06-30", "2020-09-30"},
    };
    for (const auto& k : contracts)
        ok &= InsertRow(c, "劳动合同", {S(k[0]), S(k[1]), S(k[2]), S(k[3]), S(k[4]), S(k[5]), QString()});
    const char* moves[][7] = {
        {"1001", "2020-01-01", "技术部", "总经理办公室", "部门经理", "总经理", "任命为总经理"},
        {"1002", "2016-01-01", "人事部", "人事部", "职员", "部门经理", "晋升"},
    };
    for (const auto& m : moves)
        ok &= InsertRow(c, "调动记录", {S(m[0]), S(m[1]), S(m[2]), S(m[3]), S(m[4]), S(m[5]), S(m[6])});
    return ok;
}
