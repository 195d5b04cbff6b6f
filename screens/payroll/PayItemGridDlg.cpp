#include "screens/payroll/PayItemGridDlg.h"

#include "controls/IconButton.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/NumberText.h"
#include "domain/payroll/PayItems.h"
#include "domain/payroll/PayrollRun.h"
#include "domain/records/AttendanceChecks.h"
#include "domain/records/Roles.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

CPayItemGridModel::CPayItemGridModel(CPayItemMonth& month, QObject* parent)
    : QAbstractTableModel(parent), m_month(month)
{}

int CPayItemGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_month.RowCount(); }

int CPayItemGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFirstItem + m_month.ColumnCount();
}

void CPayItemGridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void CPayItemGridModel::CellsChanged(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    emit dataChanged(index(firstRow, firstColumn), index(lastRow, lastColumn));
}

QString CPayItemGridModel::Text(int row, int column) const
{
    if (row < 0 || row >= m_month.RowCount()) return {};
    const CPayItemMonth::Employee& e = m_month.Employees()[size_t(row)];
    switch (column) {
    case 0: return QString::number(e.number);
    case 1: return e.name;
    case 2: return e.department;
    default: return m_month.Text(row, column - kFirstItem);
    }
}

QVariant CPayItemGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row(), item = index.column() - kFirstItem;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Text(row, index.column());
    case Qt::TextAlignmentRole: return int((item >= 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (item >= 0 && !m_month.Refusal(row, item).isEmpty()) return QColor(Qt::red);
        return {};
    case Qt::BackgroundRole:
        if (item < 0) return QColor(0xF0, 0xF0, 0xF0);                      // read-only
        if (m_month.IsChanged(row, item)) return QColor(0xFF, 0xF4, 0xC0);  // not stored yet
        return {};
    case Qt::ToolTipRole:
        if (item >= 0) {
            const QString refusal = m_month.Refusal(row, item);
            if (!refusal.isEmpty()) return refusal;
            if (m_month.IsChanged(row, item)) return QStringLiteral("未保存");
        }
        return {};
    default: return {};
    }
}

Qt::ItemFlags CPayItemGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.column() >= kFirstItem) f |= Qt::ItemIsEditable;
    return f;
}

bool CPayItemGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    if (!m_month.SetText(index.row(), index.column() - kFirstItem, value.toString())) return false;
    emit dataChanged(index, index);
    return true;
}

QVariant CPayItemGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList fixed{QStringLiteral("员工号"), QStringLiteral("姓名"), QStringLiteral("部门")};
    return section < kFirstItem ? fixed.value(section) : m_month.Items().value(section - kFirstItem);
}

CPayItemGridDlg::CPayItemGridDlg(CDbConnection* connection, QWidget* parent)
    : CTemplateDialog(IDD_PAY_ITEM_GRID, parent), m_pConnection(connection), m_model(m_month)
{
    if (QTableView* grid = Grid()) {
        grid->setModel(&m_model);
        // Cells, not rows: a block is selected, cleared and pasted over as in a spreadsheet.
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->installEventFilter(this);
        // Enter ending a cell's entry goes on to the cell below, as it does outside one.
        connect(
            grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache) MoveDown();
            },
            Qt::QueuedConnection);
    }
    connect(Control<QPushButton>(kReadButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnRead(); }));
    connect(Control<QPushButton>(kSaveButton), &QPushButton::clicked, this,
            AsAction(m_pConnection, [this] { OnSave(false); }));
    connect(&m_model, &QAbstractItemModel::dataChanged, this, [this] { ShowSummary(); });
}

QTableView* CPayItemGridDlg::Grid() const { return Control<QTableView>(kGrid); }

bool CPayItemGridDlg::OnInitDialog()
{
    CDbAction action(m_pConnection);
    const std::pair<int, int> icons[] = {{kReadButton, 161}, {kSaveButton, 163}, {IDOK, 160}};
    for (auto [id, icon] : icons)
        if (auto* button = Control<CIconButton>(id)) button->SetButtonIcons(icon, 0, 32, 32);
    // The month most likely wanted is the one about to be paid.
    if (m_pConnection) {
        const auto [year, month] = NextPayrollMonth(*m_pConnection);
        Load(year, month);
    }
    return CTemplateDialog::OnInitDialog();
}

bool CPayItemGridDlg::Load(int year, int month)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = m_month.Load(*m_pConnection, year, month);
    const bool mayChange = SessionMayChange(*m_pConnection, kPayEntryTable);
    m_model.SetEditable(loaded && mayChange && !m_month.OriginalRules());
    m_model.Reset();
    QApplication::restoreOverrideCursor();
    Control<QPushButton>(kSaveButton)->setEnabled(mayChange);
    ShowMonthInBoxes();
    ShowSummary();
    if (QTableView* grid = Grid()) {
        grid->horizontalHeader()->resizeSection(0, 52);
        grid->horizontalHeader()->resizeSection(1, 64);
        grid->horizontalHeader()->resizeSection(2, 100);
        for (int c = CPayItemGridModel::kFirstItem; c < m_model.columnCount(); ++c)
            grid->horizontalHeader()->resizeSection(c, 84);
        if (m_model.rowCount() > 0 && m_model.columnCount() > CPayItemGridModel::kFirstItem)
            grid->setCurrentIndex(m_model.index(0, CPayItemGridModel::kFirstItem));
    }
    if (!loaded && !m_pConnection->ActionFaulted()) m_ui.ShowWarning(m_month.Fault());
    return loaded;
}

void CPayItemGridDlg::ShowMonthInBoxes()
{
    Control<QLineEdit>(kYearBox)->setText(QString::number(m_month.Year()));
    Control<QLineEdit>(kMonthBox)->setText(QString::number(m_month.Month()));
}

void CPayItemGridDlg::ShowSummary()
{
    QString text = MonthText(m_month.Year(), m_month.Month()) + u' ';
    if (m_month.OriginalRules())
        text += kOriginalRulesRefusal;
    else
        text += QStringLiteral("%1名员工，%2个项目，%3处修改未保存")
                    .arg(m_month.RowCount())
                    .arg(m_month.ColumnCount())
                    .arg(m_month.ChangeCount());
    Control<QLabel>(kSummaryLabel)->setText(text);
}

void CPayItemGridDlg::OnRead()
{
    const QString year = Control<QLineEdit>(kYearBox)->text().trimmed();
    const QString month = Control<QLineEdit>(kMonthBox)->text().trimmed();
    if (const QString message = ShownMonthRefusal(year, month); !message.isEmpty()) {
        m_ui.ShowWarning(message);
        return;
    }
    if (!m_pConnection) return;
    // Reading the month again gives up its changes too.
    if (!MayLeaveChanges()) {
        ShowMonthInBoxes();  // the month with the changes stays
        return;
    }
    Load(*WholeNumber(year), *WholeNumber(month));
}

bool CPayItemGridDlg::MayLeaveChanges()
{
    if (!m_month.HasChanges()) return true;
    const int answer = m_ui.AskYesNoCancel(QStringLiteral("%1的工资加减项有%2处修改尚未保存，是否保存？")
                                               .arg(MonthText(m_month.Year(), m_month.Month()))
                                               .arg(m_month.ChangeCount()));
    if (answer == IDYES) return OnSave(true);
    return answer == IDNO;
}

bool CPayItemGridDlg::OnSave(bool asked)
{
    if (!m_pConnection) return false;
    if (QTableView* grid = Grid()) grid->setFocus();  // a cell being typed into is taken first
    const QString month = MonthText(m_month.Year(), m_month.Month());
    if (!m_month.HasChanges()) {
        m_ui.ShowInfo(QStringLiteral("%1的工资加减项没有需要保存的修改。").arg(month));
        return true;
    }
    if (!asked &&
        m_ui.AskYesNo(
            QStringLiteral("将保存%1的工资加减项的%2处修改，是否继续？").arg(month).arg(m_month.ChangeCount())) !=
            IDYES)
        return false;
    const CPayItemMonth::StoreResult result = m_month.Store(*m_pConnection);
    // After a fault of the database (shown already) the grid keeps what was typed.
    if (m_pConnection->ActionFaulted()) return false;
    switch (result.outcome) {
    case CPayItemMonth::StoreResult::Done: break;
    case CPayItemMonth::StoreResult::Refused:
        if (result.message == kNoPermissionMessage || result.message == kOriginalRulesRefusal)
            m_ui.ShowWarning(result.message);
        else
            m_ui.ShowWarning(QStringLiteral("以下单元格不能保存，未保存任何工资加减项：\n") + result.message);
        return false;
    case CPayItemMonth::StoreResult::Failed:
        m_ui.ShowWarning(QStringLiteral("保存失败，未保存任何工资加减项：") + result.message);
        return false;
    }
    Load(m_month.Year(), m_month.Month());
    m_ui.ShowInfo(QStringLiteral("已保存%1的工资加减项：添加%2项，修改%3项，删除%4项。")
                      .arg(month)
                      .arg(result.added)
                      .arg(result.changed)
                      .arg(result.removed));
    if (!result.paidNotice.isEmpty()) m_ui.ShowInfo(result.paidNotice);
    return true;
}

void CPayItemGridDlg::PasteText(const QString& text)
{
    QTableView* grid = Grid();
    const QModelIndex at = grid->currentIndex();
    if (!(m_model.flags(at) & Qt::ItemIsEditable)) {
        if (m_month.OriginalRules())
            m_ui.ShowWarning(kOriginalRulesRefusal);
        else if (!SessionMayChange(*m_pConnection, kPayEntryTable))
            m_ui.ShowWarning(kNoPermissionMessage);
        else
            m_ui.ShowWarning(QStringLiteral("请先选择一个工资项目的单元格，粘贴从该单元格开始。"));
        return;
    }
    const int item = at.column() - CPayItemGridModel::kFirstItem;
    const CPayItemMonth::Paste paste = m_month.PasteBlock(at.row(), item, text);
    if (!paste.refusal.isEmpty()) {
        m_ui.ShowWarning(paste.refusal);
        return;
    }
    if (paste.rows == 0 || paste.columns == 0) return;
    const int lastRow = std::min(at.row() + paste.rows, m_model.rowCount()) - 1;
    const int lastColumn = std::min(at.column() + paste.columns, m_model.columnCount()) - 1;
    m_model.CellsChanged(at.row(), at.column(), lastRow, lastColumn);
    // The pasted block stays selected, as a spreadsheet leaves it.
    grid->selectionModel()->select(QItemSelection(at, m_model.index(lastRow, lastColumn)),
                                   QItemSelectionModel::ClearAndSelect);
}

void CPayItemGridDlg::ClearSelectedCells()
{
    QTableView* grid = Grid();
    QModelIndexList cells = grid->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && grid->currentIndex().isValid()) cells << grid->currentIndex();
    for (const QModelIndex& cell : cells)
        if (m_model.flags(cell) & Qt::ItemIsEditable) m_model.setData(cell, QString());
}

bool CPayItemGridDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            CDbAction action(m_pConnection);
            PasteText(QGuiApplication::clipboard()->text());
            return true;
        }
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            ClearSelectedCells();
            return true;
        }
    }
    return CTemplateDialog::eventFilter(watched, event);
}

void CPayItemGridDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter in the grid moves down a row, as in a spreadsheet, instead of pressing a button.
    QTableView* grid = Grid();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    if (enter && grid && focus && (focus == grid || grid->isAncestorOf(focus))) {
        event->accept();
        MoveDown();
        return;
    }
    CTemplateDialog::keyPressEvent(event);
}

void CPayItemGridDlg::MoveDown()
{
    QTableView* grid = Grid();
    const QModelIndex at = grid->currentIndex();
    if (at.isValid() && at.row() + 1 < m_model.rowCount())
        grid->setCurrentIndex(m_model.index(at.row() + 1, at.column()));
}

void CPayItemGridDlg::OnOK()
{
    CDbAction action(m_pConnection);
    if (MayLeaveChanges()) CTemplateDialog::OnOK();
}

void CPayItemGridDlg::OnCancel()
{
    CDbAction action(m_pConnection);
    if (MayLeaveChanges()) CTemplateDialog::OnCancel();
}
