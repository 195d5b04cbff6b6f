#include "screens/payroll/BaseProposalDlg.h"

#include "controls/IconButton.h"
#include "controls/ListView.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/NumberText.h"
#include "domain/records/AttendanceChecks.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CBaseProposalDlg::CBaseProposalDlg(CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(IDD_BASE_PROPOSAL, parent), m_pConnection(connection)
{
    connect(Control<QPushButton>(kProposeButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnPropose(); }));
    connect(Control<QPushButton>(kSaveButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnSave(); }));
}

bool CBaseProposalDlg::OnInitDialog()
{
    CListView* list = Control<CListView>(IDC_LIST);
    const std::pair<const char*, int> columns[] = {{"员工号", 55},       {"姓名", 70},     {"上年月数", 60},
                                                   {"平均应发工资", 90}, {"社保基数", 80}, {"公积金基数", 80},
                                                   {"说明", 180}};
    int c = 0;
    for (const auto& [title, width] : columns) list->InsertColumn(c++, QString::fromUtf8(title), width);
    const std::pair<int, int> icons[] = {{kProposeButton, 161}, {kSaveButton, 163}, {IDCANCEL, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);
    Control<QLineEdit>(kYearBox)->setText(QString::number(QDate::currentDate().year()));
    Control<QPushButton>(kSaveButton)->setEnabled(false);
    if (m_pConnection) {
        CDbAction action(m_pConnection);
        OnPropose();
    }
    return CTemplateDialog::OnInitDialog();
}

void CBaseProposalDlg::OnPropose()
{
    m_proposals.reset();
    Control<CListView>(IDC_LIST)->SetRows({});
    Control<QLabel>(kSummaryLabel)->clear();
    Control<QPushButton>(kSaveButton)->setEnabled(false);
    const QString year = Control<QLineEdit>(kYearBox)->text().trimmed();
    QString message = year.isEmpty() ? QStringLiteral("起始年不能为空！") : TypedYearMonthRangeRefusal(year, "1");
    const std::optional<int> y = WholeNumber(year);
    if (message.isEmpty() && !y) message = QStringLiteral("起始年必须是整数！");
    if (!message.isEmpty()) {
        m_ui.ShowWarning(message);
        return;
    }
    if (!m_pConnection) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<BaseProposals> proposals = ProposeBases(*m_pConnection, *y);
    QApplication::restoreOverrideCursor();
    if (!proposals) {
        if (!m_pConnection->ActionFaulted()) m_ui.ShowWarning(QStringLiteral("读取工资、缴费参数或缴费基数失败！"));
        return;
    }
    if (!proposals->refusal.isEmpty()) {
        m_ui.ShowWarning(QStringLiteral("%1年1月：").arg(*y) + proposals->refusal + u'！');
        return;
    }
    std::vector<QStringList> rows;
    for (const BaseProposal& p : proposals->proposed)
        rows.push_back({QString::number(p.number), p.name, QString::number(p.months), AmountText(p.average),
                        AmountText(p.social), AmountText(p.housing),
                        p.replaces ? QStringLiteral("替换%1年1月起的缴费基数").arg(*y) : QString()});
    for (const BaseProposal& p : proposals->skipped)
        rows.push_back({QString::number(p.number),
                        p.name,
                        QStringLiteral("0"),
                        {},
                        {},
                        {},
                        QStringLiteral("跳过：%1年没有工资").arg(*y - 1)});
    Control<CListView>(IDC_LIST)->SetRows(std::move(rows));
    Control<QLabel>(kSummaryLabel)
        ->setText(QStringLiteral("%1年1月起：生成%2名员工的缴费基数，跳过%3名")
                      .arg(*y)
                      .arg(proposals->proposed.size())
                      .arg(proposals->skipped.size()));
    Control<QPushButton>(kSaveButton)->setEnabled(!proposals->proposed.empty());
    m_proposals = std::move(proposals);
}

void CBaseProposalDlg::OnSave()
{
    if (!m_proposals || m_proposals->proposed.empty() || !m_pConnection) return;
    if (m_ui.AskYesNo(QStringLiteral("将保存%1名员工%2年1月起的缴费基数，是否继续？")
                          .arg(m_proposals->proposed.size())
                          .arg(m_proposals->year)) != IDYES)
        return;
    const BaseStoreResult result = StoreBaseProposals(*m_pConnection, *m_proposals);
    if (m_pConnection->ActionFaulted()) return;
    if (!result.fault.isEmpty()) {
        m_ui.ShowWarning(QStringLiteral("保存失败，未保存任何缴费基数：") + result.fault);
        return;
    }
    m_ui.ShowInfo(
        QStringLiteral("已保存%1名员工%2年1月起的缴费基数。").arg(m_proposals->proposed.size()).arg(m_proposals->year));
    if (!result.paidNotice.isEmpty()) m_ui.ShowInfo(result.paidNotice);
    EndDialog(IDOK);
}
