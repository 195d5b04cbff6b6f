#include "screens/payroll/PayrollRunDlg.h"

#include "domain/records/PersonStore.h"

#include "controls/IconButton.h"
#include "controls/MultiColumnCombo.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "controls/ListFill.h"
#include "data/NumberText.h"
#include "screens/query/QueryDlg.h"
#include "domain/records/Schema.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>

#include <algorithm>

namespace {

QString Money(Fen amount) { return AmountText(amount); }

}  // namespace

CPayrollGridModel::CPayrollGridModel(CPayrollRun& run, QObject* parent) : QAbstractTableModel(parent), m_run(run) {}

QStringList CPayrollGridModel::Titles()
{
    return {QStringLiteral("员工号"),   QStringLiteral("姓名"),         QStringLiteral("现部门"),
            QStringLiteral("基本工资"), QStringLiteral("迟到"),         QStringLiteral("加班"),
            QStringLiteral("出差"),     QStringLiteral("休假扣款天数"), QStringLiteral("考勤调整"),
            QStringLiteral("收入项目"), QStringLiteral("应发工资"),     QStringLiteral("社保公积金"),
            QStringLiteral("工会费"),   QStringLiteral("个人所得税"),   QStringLiteral("扣款项目"),
            QStringLiteral("税后工资"), QStringLiteral("规则"),         QStringLiteral("状态")};
}

int CPayrollGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_run.Rows().size() + m_totals.size());
}

int CPayrollGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

void CPayrollGridModel::Reset()
{
    beginResetModel();
    m_totals = m_run.Totals();
    endResetModel();
}

QString CPayrollGridModel::Text(int row, int column) const
{
    const auto& rows = m_run.Rows();
    if (row < 0) return {};
    if (static_cast<size_t>(row) >= rows.size()) {
        const size_t t = static_cast<size_t>(row) - rows.size();
        if (t >= m_totals.size()) return {};
        const PayrollTotals& s = m_totals[t];
        const bool all = t + 1 == m_totals.size();
        switch (column) {
        case Number: return all ? QStringLiteral("合计") : QStringLiteral("小计");
        case Name: return QStringLiteral("%1人").arg(s.employees);
        case Department: return all ? QString() : s.department;
        case BasicPay: return Money(s.basicPay);
        case Late: return QString::number(s.lateHours);
        case Overtime: return QString::number(s.overtimeHours);
        case Travel: return QString::number(s.travelDays);
        case LeaveDays: return QString::number(s.leaveDays);
        case Adjustment: return Money(s.adjustment);
        case IncomeItems: return Money(s.incomeItems);
        case Gross: return Money(s.gross);
        case Contributions: return Money(s.contributions);
        case UnionFee: return Money(s.unionFee);
        case IncomeTax: return Money(s.incomeTax);
        case DeductionItems: return Money(s.deductionItems);
        case NetPay: return Money(s.netPay);
        default: return {};
        }
    }
    const PayrollRow& r = rows[static_cast<size_t>(row)];
    const MonthAttendance& a = r.input.attendance;
    switch (column) {
    case Number: return QString::number(r.number);
    case Name: return r.name;
    case Department: return r.department;
    case BasicPay: return r.basicPay;
    case Late: return QString::number(a.lateHours);
    case Overtime: return QString::number(a.overtimeHours);
    case Travel: return QString::number(a.travelDays);
    case LeaveDays: return QString::number(DeductibleLeaveDays(a.priorLeaveDays, a.monthLeaveDays));
    case Rules: return m_run.RulesName();
    case Status: return r.Notice().isEmpty() ? r.StatusText() : r.StatusText() + QStringLiteral("；") + r.Notice();
    default: break;
    }
    if (!r.pay) return {};
    const MonthPay& p = *r.pay;
    switch (column) {
    case Adjustment: return Money(p.adjustment);
    case IncomeItems: return Money(p.incomeItems);
    case Gross: return Money(p.gross);
    case Contributions: return Money(r.shown.contributions);
    case UnionFee: return Money(r.shown.unionFee);
    case IncomeTax: return Money(r.shown.incomeTax);
    case DeductionItems: return Money(p.deductionItems);
    case NetPay: return Money(r.shown.netPay);
    default: return {};
    }
}

QVariant CPayrollGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const bool total = static_cast<size_t>(index.row()) >= m_run.Rows().size();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() >= BasicPay && index.column() <= NetPay) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (total) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        if (!total && index.column() == Status && m_run.Rows()[size_t(index.row())].status == PayrollRow::Refused)
            return QColor(Qt::red);
        if (!total && index.column() == BasicPay && m_run.Rows()[size_t(index.row())].proposed)
            return QColor(Qt::darkBlue);  // 沿用上月
        return {};
    case Qt::ToolTipRole:
        if (!total && index.column() == BasicPay && m_run.Rows()[size_t(index.row())].proposed)
            return QStringLiteral("沿用上月");
        if (!total && index.column() == Status) return m_run.Rows()[size_t(index.row())].Notice();
        return {};
    default: return {};
    }
}

Qt::ItemFlags CPayrollGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == BasicPay && static_cast<size_t>(index.row()) < m_run.Rows().size()) f |= Qt::ItemIsEditable;
    return f;
}

bool CPayrollGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    m_run.SetBasicPay(index.row(), value.toString());
    m_totals = m_run.Totals();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    const int first = static_cast<int>(m_run.Rows().size());
    if (!m_totals.empty())
        emit dataChanged(this->index(first, 0), this->index(first + int(m_totals.size()) - 1, ColumnCount - 1));
    return true;
}

QVariant CPayrollGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Titles().value(section);
}

CPayrollRunDlg::CPayrollRunDlg(CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(IDD_PAYROLL_RUN, parent), m_pConnection(connection), m_model(m_run)
{
    if (auto* grid = Control<QTableView>(kGrid)) grid->setModel(&m_model);
    connect(Control<QPushButton>(kComputeButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnCompute(); }));
    connect(Control<QPushButton>(kSaveButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnSave(); }));
    connect(Control<QPushButton>(kPrintButton), &QPushButton::clicked, this, [this] { OnPrint(); });
    for (int picker : {kDepartmentPicker, kStatePicker})
        connect(Control<CMultiColumnCombo>(picker), &QComboBox::activated, this,
                AsAction(m_pConnection, [this] { OnCompute(); }));
    connect(&m_model, &QAbstractItemModel::dataChanged, this, [this] {
        FitStatusColumn();
        ShowSummary();
    });
}

bool CPayrollRunDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    m_recordset.SetConnection(m_pConnection);
    m_recordset.SetCursorLocation(CDbRecordset::adUseClient);
    const std::pair<int, int> icons[] = {{kComputeButton, 161}, {kSaveButton, 163}, {kPrintButton, 191}, {IDOK, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);
    if (auto* picker = Control<CMultiColumnCombo>(kDepartmentPicker))
        FillFilterPicker(m_recordset, *picker, PickerStatement(kDepartmentPickerQuery));
    if (auto* picker = Control<CMultiColumnCombo>(kStatePicker)) {
        FillFilterPicker(m_recordset, *picker, PickerStatement(kStatePickerQuery));
        // Those who left are paid no more: proposed is every state but theirs.
        if (picker->FindRow(kLeavingState, 0, 0) >= 0) {
            picker->InsertRow(1, {QString(), QStringLiteral("全部（除%1）").arg(kLeavingState)});
            m_nAllButLeavingRow = 1;
            picker->SetCurSel(1);
        }
    }
    if (auto* grid = Control<QTableView>(kGrid)) {
        const int widths[] = {46, 56, 66, 64, 32, 32, 32, 78, 60, 60, 64, 64, 46, 64, 60, 64, 60, kStatusWidth};
        for (int c = 0; c < CPayrollGridModel::ColumnCount; ++c) grid->horizontalHeader()->resizeSection(c, widths[c]);
    }
    // The month most likely wanted is the one after the last one paid.
    if (m_pConnection) {
        const auto [year, month] = NextPayrollMonth(*m_pConnection);
        Control<QLineEdit>(kYearBox)->setText(QString::number(year));
        Control<QLineEdit>(kMonthBox)->setText(QString::number(month));
        OnCompute();
    }
    return CTemplateDialog::OnInitDialog();
}

bool CPayrollRunDlg::OnCompute()
{
    const QString year = Control<QLineEdit>(kYearBox)->text().trimmed();
    const QString month = Control<QLineEdit>(kMonthBox)->text().trimmed();
    const QString message = ShownMonthRefusal(year, month);
    const std::optional<int> y = WholeNumber(year), m = WholeNumber(month);
    if (!message.isEmpty()) {
        m_ui.ShowWarning(message);
        return false;
    }
    if (!m_pConnection) return false;
    PayrollSelection selection;
    selection.year = *y;
    selection.month = *m;
    selection.department = Control<CMultiColumnCombo>(kDepartmentPicker)->GetColumnText(0);
    CMultiColumnCombo* states = Control<CMultiColumnCombo>(kStatePicker);
    selection.state = states->GetColumnText(0);
    if (m_nAllButLeavingRow >= 0 && states->currentIndex() == m_nAllButLeavingRow)
        selection.exceptState = kLeavingState;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = m_run.Load(*m_pConnection, selection);
    m_model.Reset();
    FitStatusColumn();
    QApplication::restoreOverrideCursor();
    ShowSummary();
    if (!loaded) {
        if (!m_pConnection->ActionFaulted()) m_ui.ShowWarning(m_run.Fault());
        return false;
    }
    return true;
}

void CPayrollRunDlg::FitStatusColumn()
{
    auto* grid = Control<QTableView>(kGrid);
    if (!grid) return;
    // Wide enough for a refusal or the bonus notice, so it reads without its tooltip;
    // only those rows are measured, the short states fit the template's width.
    int width = kStatusWidth;
    const QFontMetrics metrics(grid->font());
    const int column = CPayrollGridModel::Status;
    for (int r = 0; r < static_cast<int>(m_run.Rows().size()); ++r) {
        const PayrollRow& row = m_run.Rows()[size_t(r)];
        if (row.status != PayrollRow::Refused && row.Notice().isEmpty()) continue;
        const QString text = m_model.data(m_model.index(r, column)).toString();
        width = std::max(width, metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth());
    }
    grid->horizontalHeader()->resizeSection(column, width);
}

void CPayrollRunDlg::ShowSummary()
{
    const CPayrollRun::Plan plan = m_run.Planned(Control<QCheckBox>(kRecomputeBox)->isChecked());
    Control<QLabel>(kSummaryLabel)
        ->setText(QStringLiteral("%1年%2月 %3，%4名员工，%5名待保存")
                      .arg(m_run.Selection().year)
                      .arg(m_run.Selection().month)
                      .arg(m_run.RulesName())
                      .arg(m_run.Rows().size())
                      .arg(plan.Count()));
}

void CPayrollRunDlg::OnSave()
{
    if (!m_pConnection) return;
    const bool recompute = Control<QCheckBox>(kRecomputeBox)->isChecked();
    const CPayrollRun::Plan plan = m_run.Planned(recompute);
    const PayrollSelection& s = m_run.Selection();
    if (!plan.refusals.isEmpty()) {
        m_ui.ShowWarning(QStringLiteral("以下员工的工资不能保存，未保存任何工资：\n") + plan.refusals.join(u'\n'));
        return;
    }
    if (plan.Count() == 0) {
        m_ui.ShowInfo(QStringLiteral("%1年%2月没有需要保存的工资。").arg(s.year).arg(s.month));
        return;
    }
    if (m_ui.AskYesNo(
            QStringLiteral("将保存%1名员工%2年%3月的工资，是否继续？").arg(plan.Count()).arg(s.year).arg(s.month)) !=
        IDYES)
        return;
    auto* bar = Control<QProgressBar>(IDC_PAYROLL_PROGRESS);
    bar->setRange(0, plan.Count());
    bar->setValue(0);
    bar->show();
    const CPayrollRun::StoreResult result = m_run.Store(*m_pConnection, recompute, [bar](int done, int total) {
        bar->setRange(0, total);
        bar->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    bar->hide();
    // After a fault of the database (shown already) the grid keeps what was typed.
    if (m_pConnection->ActionFaulted()) return;
    switch (result.outcome) {
    case CPayrollRun::StoreResult::Done: break;
    case CPayrollRun::StoreResult::Refused:
        m_ui.ShowWarning(QStringLiteral("以下员工的工资不能保存，未保存任何工资：\n") + result.message);
        return;
    case CPayrollRun::StoreResult::Changed: m_ui.ShowWarning(result.message); return;
    case CPayrollRun::StoreResult::Failed:
        m_ui.ShowWarning(QStringLiteral("保存失败，未保存任何工资：") + result.message);
        return;
    }
    OnCompute();
    m_ui.ShowInfo(QStringLiteral("已保存%1名员工%2年%3月的工资。")
                      .arg(result.inserted + result.updated)
                      .arg(s.year)
                      .arg(s.month));
    QStringList merged;
    for (const PayrollRow& row : m_run.Rows())
        if (!row.Notice().isEmpty()) merged << QStringLiteral("%1 %2").arg(row.number).arg(row.name);
    if (!merged.isEmpty()) m_ui.ShowInfo(kBonusMergedNotice + u'\n' + merged.join(u'\n'));
}

std::optional<CListDocument> CPayrollRunDlg::GridDocument()
{
    if (m_run.Rows().empty()) {
        m_ui.ShowWarning(QStringLiteral("列表中没有数据！"));
        return std::nullopt;
    }
    std::vector<QStringList> rows;
    rows.reserve(size_t(m_model.rowCount()));
    for (int r = 0; r < m_model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < CPayrollGridModel::ColumnCount; ++c) cells << m_model.Text(r, c);
        rows.push_back(std::move(cells));
    }
    return CListDocument(QStringLiteral("%1年%2月工资").arg(m_run.Selection().year).arg(m_run.Selection().month),
                         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), CPayrollGridModel::Titles(),
                         std::move(rows));
}

void CPayrollRunDlg::OnPrint()
{
    auto* button = Control<QPushButton>(kPrintButton);
    const QString caption = QStringLiteral("%1年%2月工资").arg(m_run.Selection().year).arg(m_run.Selection().month);
    RunListPrintMenu(this, button->mapToGlobal(QPoint(0, button->height())), caption,
                     [this] { return GridDocument(); });
}
