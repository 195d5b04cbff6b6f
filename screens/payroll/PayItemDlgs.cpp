#include "screens/payroll/PayItemDlgs.h"

#include "controls/ControlIds.h"
#include "controls/IconButton.h"
#include "data/DbAction.h"
#include "data/NumberText.h"
#include "domain/payroll/PayItems.h"
#include "domain/payroll/RuleSets.h"
#include "domain/records/AttendanceChecks.h"
#include "domain/records/Roles.h"
#include "screens/payroll/BaseProposalDlg.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr ParamClass N = ParamClass::Number;
constexpr ParamClass T = ParamClass::Text;

enum { Number, Name, Year, Month, Social, Housing };

MaintenanceScreen BaseScreen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_CONTRIBUTION_BASE;
    s.listQuery = QStringLiteral("select b.员工号,y.员工名称,b.起始年,b.起始月,b.社保基数,b.公积金基数 from 缴费基数 b "
                                 "left join 员工 y on b.员工号=y.员工号 order by b.员工号,b.起始年,b.起始月");
    s.columnWidths = {60, 80, 60, 50, 90, 90};
    s.fields = {{F::Picker, IDC_EMPLOYEE, 0}, {F::ClickOnly, 0, 1},          {F::Edit, IDC_YEAR, 2},
                {F::Edit, IDC_MONTH, 3},      {F::Edit, IDC_SOCIAL_BASE, 4}, {F::Edit, IDC_HOUSING_BASE, 5}};
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}};
    s.checks = {{Number, QStringLiteral("姓名不能为空！")},
                {Year, QStringLiteral("起始年不能为空！")},
                {Month, QStringLiteral("起始月不能为空！")}};
    const std::vector<StatementValue> key{{Number, N}, {Year, N}, {Month, N}};
    const QStringList keyColumns{QStringLiteral("员工号"), QStringLiteral("起始年"), QStringLiteral("起始月")};
    s.insert = {InsertInto(kBaseTable), {{Number, N}, {Year, N}, {Month, N}, {Social, N}, {Housing, N}}};
    s.update = {UpdateSet(kBaseTable, {QStringLiteral("社保基数"), QStringLiteral("公积金基数")}, keyColumns),
                {{Social, N}, {Housing, N}, {Number, N}, {Year, N}, {Month, N}}};
    s.remove = {DeleteFrom(kBaseTable, keyColumns), key};
    return s;
}

enum { ItemName, ItemType, ItemTaxed, ItemOrder, ItemKind };

MaintenanceScreen ItemScreen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_PAY_ITEM;
    s.listQuery = QStringLiteral("select 名称,类型,计税,序号,种类 from 工资项目 order by 序号,名称");
    s.columnWidths = {100, 60, 50, 50, 110};
    s.fields = {{F::Edit, IDC_PAY_ITEM_NAME, 0},
                {F::Picker, IDC_PAY_ITEM_TYPE, 1},
                {F::Picker, IDC_PAY_ITEM_TAXED, 2},
                {F::Edit, IDC_PAY_ITEM_ORDER, 3},
                {F::Picker, IDC_PAY_ITEM_KIND, 4}};
    s.pickers = {{IDC_PAY_ITEM_TYPE, {}, {QStringLiteral("收入"), QStringLiteral("扣款")}},
                 {IDC_PAY_ITEM_TAXED, {}, {QStringLiteral("是"), QStringLiteral("否")}},
                 {IDC_PAY_ITEM_KIND, {}, {QStringLiteral("普通"), kBonusLine}}};
    s.checks = {{ItemName, QStringLiteral("名称不能为空！")},
                {ItemType, QStringLiteral("类型不能为空！")},
                {ItemTaxed, QStringLiteral("计税不能为空！")},
                {ItemOrder, QStringLiteral("序号不能为空！")},
                {ItemKind, QStringLiteral("种类不能为空！")}};
    const QStringList key{QStringLiteral("名称")};
    s.insert = {InsertInto(kPayItemTable),
                {{ItemName, T}, {ItemType, T}, {ItemTaxed, T}, {ItemOrder, N}, {ItemKind, T}}};
    const QStringList changed{QStringLiteral("类型"), QStringLiteral("计税"), QStringLiteral("序号"),
                              QStringLiteral("种类")};
    s.update = {UpdateSet(kPayItemTable, changed, key),
                {{ItemType, T}, {ItemTaxed, T}, {ItemOrder, N}, {ItemKind, T}, {ItemName, T}}};
    s.remove = {DeleteFrom(kPayItemTable, key), {{ItemName, T}}};
    return s;
}

enum { StartYear, StartMonth, FirstSetting };
constexpr int kSettingCount = 19;

MaintenanceScreen SettingsScreen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_CONTRIBUTION_SETTINGS;
    const QStringList columns = ContributionColumns();
    s.listQuery = QStringLiteral("select 起始年,起始月,") + columns.join(u',') +
                  QStringLiteral(" from 缴费参数 order by 起始年,起始月");
    s.fields = {{F::Edit, IDC_YEAR, 0}, {F::Edit, IDC_MONTH, 1}};
    for (int i = 0; i < kSettingCount; ++i) s.fields.push_back({F::Edit, IDC_CONTRIBUTION_FIRST + i, 2 + i});
    s.checks = {{StartYear, QStringLiteral("起始年不能为空！")}, {StartMonth, QStringLiteral("起始月不能为空！")}};
    const std::vector<StatementValue> key{{StartYear, N}, {StartMonth, N}};
    const QStringList keyColumns{QStringLiteral("起始年"), QStringLiteral("起始月")};
    std::vector<StatementValue> values;
    for (int i = 0; i < kSettingCount; ++i) values.push_back({FirstSetting + i, N});
    std::vector<StatementValue> row = key;
    row.insert(row.end(), values.begin(), values.end());
    s.insert = {InsertInto(kContributionTable), row};
    std::vector<StatementValue> change = values;
    change.insert(change.end(), key.begin(), key.end());
    s.update = {UpdateSet(kContributionTable, columns, keyColumns), change};
    s.remove = {DeleteFrom(kContributionTable, keyColumns), key};
    return s;
}

enum { ChoiceNumber, ChoiceName, ChoiceYear, ChoiceTaxation };

MaintenanceScreen BonusChoiceScreen()
{
    using F = MaintenanceField;
    MaintenanceScreen s;
    s.templateId = IDD_BONUS_CHOICE;
    s.listQuery = QStringLiteral("select b.员工号,y.员工名称,b.年,b.计税方式 from 年终奖计税 b "
                                 "left join 员工 y on b.员工号=y.员工号 order by b.员工号,b.年");
    s.columnWidths = {60, 80, 70, 110};
    s.fields = {
        {F::Picker, IDC_EMPLOYEE, 0}, {F::ClickOnly, 0, 1}, {F::Edit, IDC_YEAR, 2}, {F::Picker, IDC_BONUS_TAXATION, 3}};
    s.pickers = {{IDC_EMPLOYEE, kEmployeePickerQuery, {}}, {IDC_BONUS_TAXATION, {}, {kSeparateBonus, kMergedBonus}}};
    s.checks = {{ChoiceNumber, QStringLiteral("姓名不能为空！")},
                {ChoiceYear, QStringLiteral("纳税年度不能为空！")},
                {ChoiceTaxation, QStringLiteral("计税方式不能为空！")}};
    const QStringList keyColumns{QStringLiteral("员工号"), QStringLiteral("年")};
    s.insert = {InsertInto(kBonusChoiceTable), {{ChoiceNumber, N}, {ChoiceYear, N}, {ChoiceTaxation, T}}};
    s.update = {UpdateSet(kBonusChoiceTable, {QStringLiteral("计税方式")}, keyColumns),
                {{ChoiceTaxation, T}, {ChoiceNumber, N}, {ChoiceYear, N}}};
    s.remove = {DeleteFrom(kBonusChoiceTable, keyColumns), {{ChoiceNumber, N}, {ChoiceYear, N}}};
    return s;
}

// The count of a statement's first cell; -1 when it cannot be read.
int CountOf(CDbRecordset& rs, const QString& sql, const StatementParams& params)
{
    int count = -1;
    if (rs.Open(sql, params) && !rs.IsEOF()) rs.GetValueInt(0, count);
    return count;
}

}  // namespace

CContributionBaseDlg::CContributionBaseDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(BaseScreen(), connection, parent)
{
    connect(Control<QPushButton>(kProposeButton), &QPushButton::clicked, this, [this] { OnPropose(); });
}

bool CContributionBaseDlg::OnInitDialog()
{
    const bool result = CMaintenanceDlg::OnInitDialog();
    if (auto* button = Control<CIconButton>(kProposeButton)) button->SetButtonIcons(161, 0, 32, 32);
    if (m_pConnection && !SessionMayChange(*m_pConnection, kBaseTable))
        Control<QPushButton>(kProposeButton)->setEnabled(false);
    return result;
}

void CContributionBaseDlg::OnPropose()
{
    CBaseProposalDlg dialog(m_pConnection, this);
    if (dialog.DoModal() == IDOK && m_pConnection) AsAction(m_pConnection, [this] { Reload(); })();
}

void CContributionBaseDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    for (int f : {Social, Housing})
        if (const std::optional<Fen> amount = ParsePayAmount(Field(f))) FieldRef(f) = AmountText(*amount);
    for (int f : {Year, Month})
        if (const std::optional<int> n = WholeNumber(Field(f))) FieldRef(f) = QString::number(*n);
}

QString CContributionBaseDlg::CheckInputFor(StatementKind kind)
{
    QString message = CheckInput();
    if (!message.isEmpty()) return message;
    message = TypedYearMonthRangeRefusal(Field(Year), Field(Month));
    if (kind == StatementKind::Delete || !message.isEmpty()) return message;
    if (!ParsePayAmount(Field(Social))) message += PayAmountRefusal(QStringLiteral("社保基数")) + u'！';
    if (!ParsePayAmount(Field(Housing))) message += PayAmountRefusal(QStringLiteral("公积金基数")) + u'！';
    if (m_pConnection) {
        const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(*m_pConnection);
        const RuleSetStart* set = sets ? RuleSetFor(*sets, Field(Year).toInt(), Field(Month).toInt()) : nullptr;
        if (sets && (!set || set->rules != kCurrentRules)) message += kOriginalRulesRefusal + u'！';
    }
    return message;
}

bool CContributionBaseDlg::Run(StatementKind kind)
{
    if (!CMaintenanceDlg::Run(kind)) return false;
    // A base counts from its month on: the first salary stored since then needs computing again.
    const int count = CountOf(
        m_recordset, QStringLiteral("select count(*) from 工资 where 员工号=? and (年>? or (年=? and 月>=?))"),
        {NumberParam(Field(Number)), NumberParam(Field(Year)), NumberParam(Field(Year)), NumberParam(Field(Month))});
    if (count > 0)
        m_ui.ShowInfo(QStringLiteral("该员工%1年%2月起已有%3个月的工资已经计算，缴费基数改变后请重新计算工资。")
                          .arg(Field(Year), Field(Month))
                          .arg(count));
    return true;
}

CPayItemDlg::CPayItemDlg(CDbConnection* connection, QWidget* parent) : CMaintenanceDlg(ItemScreen(), connection, parent)
{}

void CPayItemDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    FieldRef(ItemName) = Field(ItemName).trimmed();
    if (const std::optional<int> n = WholeNumber(Field(ItemOrder))) FieldRef(ItemOrder) = QString::number(*n);
}

QString CPayItemDlg::CheckInputFor(StatementKind kind)
{
    QString message = CheckInput();
    if (!message.isEmpty() && kind != StatementKind::Delete) return message;
    const StatementParams name{TextParam(Field(ItemName))};
    if (kind == StatementKind::Delete) {
        if (Field(ItemName).isEmpty()) return QStringLiteral("名称不能为空！");
        const int used = CountOf(m_recordset, QStringLiteral("select count(*) from 工资加减项 where 项目=?"), name);
        return used > 0 ? QStringLiteral("该工资项目已有%1条工资加减项，不能删除！").arg(used) : QString();
    }
    const std::optional<int> order = WholeNumber(Field(ItemOrder));
    if (!order || *order < 1 || *order > 999) message += QStringLiteral("序号必须是1到999的整数！");
    // A deduction comes off after tax, so a taxed one would be a flag without effect.
    if (Field(ItemType) == u"扣款" && Field(ItemTaxed) == u"是")
        message += QStringLiteral("扣款项目在税后扣除，计税必须是“否”！");
    if (Field(ItemKind) == kBonusLine) {
        if (Field(ItemType) != u"收入") message += QStringLiteral("全年一次性奖金必须是收入项目！");
        const int others =
            CountOf(m_recordset, QStringLiteral("select count(*) from 工资项目 where 种类=? and 名称<>?"),
                    {TextParam(kBonusLine), TextParam(Field(ItemName))});
        if (others > 0) message += QStringLiteral("已有全年一次性奖金项目！");
    }
    if (kind == StatementKind::Update &&
        CountOf(m_recordset,
                QStringLiteral("select count(*) from 工资 g join 工资加减项 e on e.员工号=g.员工号 and "
                               "e.年=g.年 and e.月=g.月 where e.项目=?"),
                name) > 0 &&
        message.isEmpty())
        m_ui.ShowInfo(QStringLiteral("该工资项目已用于已经计算的工资，修改后请重新计算这些月份的工资。"));
    return message;
}

CContributionSettingsDlg::CContributionSettingsDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(SettingsScreen(), connection, parent)
{}

void CContributionSettingsDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    for (int f : {StartYear, StartMonth})
        if (const std::optional<int> n = WholeNumber(Field(f))) FieldRef(f) = QString::number(*n);
    // Amounts in their stored form; an empty bound is stored as 0, which bounds nothing.
    for (int i = 0; i < kSettingCount; ++i) {
        QString& text = FieldRef(FirstSetting + i);
        if (TrimCWhiteSpace(text).isEmpty() && i % 3 != 0)
            text = QStringLiteral("0");
        else if (const std::optional<Fen> amount = ParseAmount(text))
            text = AmountText(*amount);
    }
}

QString CContributionSettingsDlg::CheckInputFor(StatementKind kind)
{
    QString message = CheckInput();
    if (!message.isEmpty()) return message;
    message = TypedYearMonthRangeRefusal(Field(StartYear), Field(StartMonth));
    if (kind == StatementKind::Delete || !message.isEmpty()) return message;
    QStringList texts;
    for (int i = 0; i < kSettingCount; ++i) texts << Field(FirstSetting + i);
    for (const QString& refusal : CheckContributionEntry(texts).refusals) message += refusal + u'！';
    return message;
}

bool CContributionSettingsDlg::Run(StatementKind kind)
{
    if (!CMaintenanceDlg::Run(kind)) return false;
    const int count =
        CountOf(m_recordset, QStringLiteral("select count(*) from 工资 where 年>? or (年=? and 月>=?)"),
                {NumberParam(Field(StartYear)), NumberParam(Field(StartYear)), NumberParam(Field(StartMonth))});
    if (count > 0)
        m_ui.ShowInfo(QStringLiteral("%1年%2月起已有%3条工资已经计算，缴费参数改变后请重新计算工资。")
                          .arg(Field(StartYear), Field(StartMonth))
                          .arg(count));
    return true;
}

CBonusChoiceDlg::CBonusChoiceDlg(CDbConnection* connection, QWidget* parent)
    : CMaintenanceDlg(BonusChoiceScreen(), connection, parent)
{}

bool CBonusChoiceDlg::OnInitDialog()
{
    Control<QLabel>(IDC_BONUS_DEFAULT)
        ->setText(QStringLiteral("没有记录的纳税年度：%1年及以前%2，%3年起%4。")
                      .arg(kSeparateBonusLastYear)
                      .arg(kSeparateBonus)
                      .arg(kSeparateBonusLastYear + 1)
                      .arg(kMergedBonus));
    return CMaintenanceDlg::OnInitDialog();
}

void CBonusChoiceDlg::ReadInput()
{
    CMaintenanceDlg::ReadInput();
    if (const std::optional<int> n = WholeNumber(Field(ChoiceYear))) FieldRef(ChoiceYear) = QString::number(*n);
}

QString CBonusChoiceDlg::CheckInputFor(StatementKind /*kind*/)
{
    QString message = CheckInput();
    if (!message.isEmpty()) return message;
    if (!WholeNumber(Field(ChoiceYear))) return QStringLiteral("纳税年度必须是整数！");
    message = YearMonthRangeRefusal(Field(ChoiceYear), QStringLiteral("1"));
    return message.isEmpty() ? message : message + u'！';
}

bool CBonusChoiceDlg::Run(StatementKind kind)
{
    if (!CMaintenanceDlg::Run(kind)) return false;
    const int count = CountOf(m_recordset, QStringLiteral("select count(*) from 工资 where 员工号=? and 年=?"),
                              {NumberParam(Field(ChoiceNumber)), NumberParam(Field(ChoiceYear))});
    if (count > 0)
        m_ui.ShowInfo(QStringLiteral("该员工%1年已有%2个月的工资已经计算，年终奖计税方式改变后请重新计算工资。")
                          .arg(Field(ChoiceYear))
                          .arg(count));
    return true;
}
