#include "screens/payroll/RuleSetDlg.h"

#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/NumberText.h"

#include <QLineEdit>

CRuleSetDlg::CRuleSetDlg(CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(IDD_RULE_SET, parent), m_pConnection(connection)
{
    connect(Control<QPushButton>(kAddButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnAdd(); }));
    connect(Control<QPushButton>(kRemoveButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnRemove(); }));
}

bool CRuleSetDlg::Faulted() const { return m_pConnection && m_pConnection->ActionFaulted(); }

CListView& CRuleSetDlg::List() const { return *Control<CListView>(IDC_LIST); }

bool CRuleSetDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    const std::pair<int, int> icons[] = {{kAddButton, 163}, {kRemoveButton, 164}, {IDOK, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);
    List().ClearAll();
    List().InsertColumn(0, QStringLiteral("规则"), 100);
    List().InsertColumn(1, QStringLiteral("适用月份"), 200);
    RefreshList();
    return CTemplateDialog::OnInitDialog();
}

void CRuleSetDlg::RefreshList()
{
    std::vector<QStringList> rows;
    const std::optional<std::vector<RuleSetStart>> sets =
        m_pConnection ? ReadRuleSets(*m_pConnection) : std::optional<std::vector<RuleSetStart>>();
    if (!sets && Faulted()) return;  // told already: the list and the entries stay
    if (!sets) {
        m_ui.ShowWarning(QStringLiteral("读取工资规则失败！"));
    } else if (sets->empty()) {
        rows.push_back({kOriginalRules, QStringLiteral("全部月份")});
    } else {
        rows.push_back({kOriginalRules, MonthText(sets->front().year, sets->front().month) + QStringLiteral("以前")});
        for (const RuleSetStart& s : *sets)
            rows.push_back({s.rules, MonthText(s.year, s.month) + QStringLiteral("起")});
    }
    List().SetRows(std::move(rows));
    Control<QLineEdit>(IDC_RULE_START_YEAR)->clear();
    Control<QLineEdit>(IDC_RULE_START_MONTH)->clear();
}

QString CRuleSetDlg::RefusalOf(const RuleSetChange& change, bool removing) const
{
    const QString month = MonthText(change.set.year, change.set.month);
    switch (change.outcome) {
    case RuleSetChange::Done: return {};
    case RuleSetChange::BadStart: return QStringLiteral("起始年月不正确！");
    case RuleSetChange::AlreadySet: return QStringLiteral("现行规则已从%1起使用！").arg(month);
    case RuleSetChange::SalariesStored:
        return removing ? QStringLiteral("现行规则适用的月份已有工资记录，不能删除！")
                        : QStringLiteral("%1及以后已有工资记录，现行规则只能从以后的月份起使用！").arg(month);
    case RuleSetChange::NoSet: return QStringLiteral("没有现行规则！");
    case RuleSetChange::Failed: break;
    }
    return QStringLiteral("读取或保存工资规则失败！");
}

void CRuleSetDlg::OnAdd()
{
    if (!m_pConnection) return;
    const std::optional<int> year = WholeNumber(Control<QLineEdit>(IDC_RULE_START_YEAR)->text());
    const std::optional<int> month = WholeNumber(Control<QLineEdit>(IDC_RULE_START_MONTH)->text());
    RuleSetChange change = year && month ? AddCurrentRules(*m_pConnection, *year, *month, RuleSetAction::Check)
                                         : RuleSetChange{RuleSetChange::BadStart, {}, 0};
    if (Faulted()) return;
    if (change.outcome != RuleSetChange::Done) {
        m_ui.ShowWarning(RefusalOf(change, false));
        return;
    }
    if (m_ui.AskYesNo(QStringLiteral("你确认从%1起使用现行规则吗？").arg(MonthText(*year, *month))) == IDNO) return;
    // Checked again while it stores: another desk may have changed something meanwhile.
    change = AddCurrentRules(*m_pConnection, *year, *month, RuleSetAction::Store);
    if (Faulted()) return;
    if (change.outcome != RuleSetChange::Done) m_ui.ShowWarning(RefusalOf(change, false));
    RefreshList();
}

void CRuleSetDlg::OnRemove()
{
    if (!m_pConnection) return;
    RuleSetChange change = RemoveCurrentRules(*m_pConnection, RuleSetAction::Check);
    if (Faulted()) return;
    if (change.outcome != RuleSetChange::Done) {
        m_ui.ShowWarning(RefusalOf(change, true));
        return;
    }
    if (m_ui.AskYesNo(QStringLiteral("你确认删除现行规则吗？")) == IDNO) return;
    change = RemoveCurrentRules(*m_pConnection, RuleSetAction::Store);
    if (Faulted()) return;
    if (change.outcome != RuleSetChange::Done) m_ui.ShowWarning(RefusalOf(change, true));
    RefreshList();
}
