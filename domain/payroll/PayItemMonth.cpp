#include "domain/payroll/PayItemMonth.h"

#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "domain/payroll/PayItems.h"
#include "domain/payroll/RuleSets.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/PersonStore.h"
#include "domain/records/Roles.h"
#include "domain/records/Schema.h"

#include <QRegularExpression>

#include <set>
#include <string_view>

namespace {

QString N(int v) { return QString::number(v); }

const QStringList kEntryKey{QStringLiteral("员工号"), QStringLiteral("年"), QStringLiteral("月"),
                            QStringLiteral("项目")};

// A spreadsheet's number format may group the thousands: "12,345.60" is read as 12345.60.
QString WithoutGrouping(const QString& text)
{
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    const QString t = TrimCWhiteSpace(text);
    return grouped.match(t).hasMatch() ? QString(t).remove(u',') : t;
}

}  // namespace

std::vector<QStringList> SplitPastedCells(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, rowOpen = false;
    const auto endCell = [&] {
        row << cell;
        cell.clear();
        rowOpen = true;
    };
    const auto endRow = [&] {
        endCell();
        rows.push_back(std::move(row));
        row.clear();
        rowOpen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                cell += c;
            else if (i + 1 < text.size() && text[i + 1] == u'"')
                cell += c, ++i;
            else
                quoted = false;
        } else if (c == u'"' && cell.isEmpty()) {
            quoted = true;
            rowOpen = true;
        } else if (c == u'\t') {
            endCell();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            endRow();
        } else {
            cell += c;
            rowOpen = true;
        }
    }
    if (rowOpen || !cell.isEmpty()) endRow();
    return rows;
}

bool CPayItemMonth::Load(CDbConnection& connection, int year, int month)
{
    m_year = year;
    m_month = month;
    m_fault.clear();
    m_employees.clear();
    m_items.clear();
    m_stored.clear();
    m_typed.clear();
    const auto fail = [&] {
        m_fault = QStringLiteral("读取工资加减项失败：") + connection.LastError().simplified();
        return false;
    };
    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(connection);
    if (!sets) return fail();
    const RuleSetStart* set = RuleSetFor(*sets, year, month);
    m_originalRules = !set || set->rules != kCurrentRules;
    if (!HasPayItemTables(connection)) {
        m_fault = QStringLiteral("数据库中没有%1表，请先升级数据库").arg(kPayEntryTable);
        return false;
    }

    const StatementParams yearMonth{NumberParam(N(year)), NumberParam(N(month))};
    const auto items = connection.Query(QStringLiteral("select 名称 from 工资项目 order by 序号, 名称"), {});
    // Those who left are paid no more, but what the month holds of them stays in sight.
    const auto employees = connection.Query(
        QStringLiteral("select 员工号, 员工名称, 现部门 from 员工 where 人员状态 is null or 人员状态<>? or 员工号 in "
                       "(select 员工号 from 工资加减项 where 年=? and 月=?) order by 员工号"),
        {TextParam(kLeavingState), yearMonth[0], yearMonth[1]});
    const auto entries =
        connection.Query(QStringLiteral("select 员工号, 项目, 金额 from 工资加减项 where 年=? and 月=?"), yearMonth);
    if (!items || !employees || !entries) return fail();
    for (int r = 0; r < items->RowCount(); ++r) m_items << VariantToText(items->Value(r, 0));
    std::map<int, int> rowOf;
    for (int r = 0; r < employees->RowCount(); ++r) {
        const Employee e{VariantToInt(employees->Value(r, 0)), VariantToText(employees->Value(r, 1)),
                         VariantToText(employees->Value(r, 2))};
        rowOf.emplace(e.number, RowCount());
        m_employees.push_back(e);
    }
    for (int r = 0; r < entries->RowCount(); ++r) {
        const auto row = rowOf.find(VariantToInt(entries->Value(r, 0)));
        const int column = static_cast<int>(m_items.indexOf(VariantToText(entries->Value(r, 1))));
        const std::optional<Fen> amount = FenOfStored(VariantToReal(entries->Value(r, 2)));
        if (!amount) {
            m_fault = QStringLiteral("读取工资加减项失败：金额不是有效的数");
            return false;
        }
        if (row != rowOf.end() && column >= 0) m_stored[{row->second, column}] = *amount;
    }
    return true;
}

std::optional<Fen> CPayItemMonth::StoredAmount(int row, int column) const
{
    const auto it = m_stored.find({row, column});
    return it == m_stored.end() ? std::nullopt : std::optional<Fen>(it->second);
}

QString CPayItemMonth::Text(int row, int column) const
{
    if (const auto it = m_typed.find({row, column}); it != m_typed.end()) return it->second;
    const std::optional<Fen> amount = StoredAmount(row, column);
    return amount ? AmountText(*amount) : QString();
}

bool CPayItemMonth::IsChanged(int row, int column) const { return m_typed.count({row, column}) > 0; }

QString CPayItemMonth::Refusal(int row, int column) const
{
    const auto it = m_typed.find({row, column});
    if (it == m_typed.end() || it->second.isEmpty() || ParsePayAmount(it->second)) return {};
    return PayAmountRefusal(QStringLiteral("金额"));
}

QString CPayItemMonth::CellName(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
    const Employee& e = m_employees[size_t(row)];
    return QStringLiteral("%1 %2，%3").arg(e.number).arg(e.name, m_items[column]);
}

bool CPayItemMonth::SetText(int row, int column, const QString& text)
{
    if (m_originalRules || row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return false;
    const QString typed = WithoutGrouping(text);
    const std::optional<Fen> stored = StoredAmount(row, column);
    const std::optional<Fen> amount = ParsePayAmount(typed);
    const bool same = stored ? amount == stored : typed.isEmpty();
    if (same)
        m_typed.erase({row, column});
    else
        m_typed[{row, column}] = typed;
    return true;
}

CPayItemMonth::Paste CPayItemMonth::PasteBlock(int row, int column, const QString& text)
{
    Paste paste;
    const std::vector<QStringList> cells = SplitPastedCells(text);
    paste.rows = static_cast<int>(cells.size());
    for (const QStringList& line : cells) paste.columns = std::max(paste.columns, static_cast<int>(line.size()));
    if (m_originalRules) {
        paste.refusal = kOriginalRulesRefusal;
        return paste;
    }
    if (row < 0 || column < 0) return paste;
    // Empty cells past the edge (a spreadsheet's trailing tab or line) are nothing lost.
    for (int r = 0; r < paste.rows; ++r)
        for (int c = 0; c < cells[size_t(r)].size(); ++c)
            if ((row + r >= RowCount() || column + c >= ColumnCount()) &&
                !TrimCWhiteSpace(cells[size_t(r)][c]).isEmpty()) {
                paste.refusal = QStringLiteral("粘贴的内容有%1行%2列，从当前单元格起只有%3行%4列，未粘贴。")
                                    .arg(paste.rows)
                                    .arg(paste.columns)
                                    .arg(RowCount() - row)
                                    .arg(ColumnCount() - column);
                return paste;
            }
    for (int r = 0; r < paste.rows; ++r)
        for (int c = 0; c < cells[size_t(r)].size(); ++c) SetText(row + r, column + c, cells[size_t(r)][c]);
    return paste;
}

CPayItemMonth::StoreResult CPayItemMonth::Store(CDbConnection& connection)
{
    StoreResult result;
    const auto refuse = [&](const QString& message) {
        result.outcome = StoreResult::Refused;
        result.message = message;
        return result;
    };
    const auto failed = [&](const QString& message) {
        result.outcome = StoreResult::Failed;
        result.message = message.simplified();
        return result;
    };
    if (!MayChangeNow(connection, {kPayEntryTable})) return refuse(kNoPermissionMessage);
    if (m_typed.empty()) return result;
    if (m_originalRules) return refuse(kOriginalRulesRefusal);

    // The entries of another desk wait until this store has ended, so what is
    // checked below is what is written over.
    CDbTransaction transaction(connection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockTable(kPayEntryTable)) return failed(transaction.Error());
    const std::optional<PayRowCheck> check = PayImportCheck(connection, kPayEntryTable, StoredEntries::Replaced);
    const StatementParams yearMonth{NumberParam(N(m_year)), NumberParam(N(m_month))};
    const auto now =
        connection.Query(QStringLiteral("select 员工号, 项目, 金额 from 工资加减项 where 年=? and 月=?"), yearMonth);
    const auto people = connection.Query(QStringLiteral("select 员工号 from 员工"), {});
    if (!check || !now || !people)
        return failed(QStringLiteral("读取工资规则或工资项目失败：") + connection.LastError());
    std::map<std::pair<int, QString>, Fen> storedNow;
    for (int r = 0; r < now->RowCount(); ++r)
        storedNow[{VariantToInt(now->Value(r, 0)), VariantToText(now->Value(r, 1))}] =
            FenOfStored(VariantToReal(now->Value(r, 2))).value_or(-1);
    std::set<int> numbers;
    for (int r = 0; r < people->RowCount(); ++r) numbers.insert(VariantToInt(people->Value(r, 0)));

    // Every change as a row of the table (员工号, 年, 月, 项目, 金额), checked as the import checks its rows.
    std::vector<QStringList> inserts, updates, removals;
    QStringList refusals;
    for (const auto& [cell, text] : m_typed) {
        const Employee& e = m_employees[size_t(cell.first)];
        const QString& item = m_items[cell.second];
        const std::optional<Fen> loaded = StoredAmount(cell.first, cell.second);
        const auto found = storedNow.find({e.number, item});
        const bool asLoaded = found == storedNow.end() ? !loaded : loaded && *loaded == found->second;
        // A removal is checked with the amount it removes (a cell typed empty was stored).
        QStringList row{N(e.number), N(m_year), N(m_month), item, text.isEmpty() ? AmountText(*loaded) : text};
        QStringList reasons = (*check)(row);
        if (!numbers.count(e.number)) reasons.prepend(QStringLiteral("员工号%1不存在").arg(e.number));
        if (!asLoaded) reasons << QStringLiteral("已被其他用户修改，请重新读取本月后再输入");
        if (!reasons.isEmpty()) {
            refusals << CellName(cell.first, cell.second) + QStringLiteral("：") + reasons.join(QStringLiteral("；"));
            continue;
        }
        (text.isEmpty() ? removals : loaded ? updates : inserts).push_back(std::move(row));
    }
    if (!refusals.isEmpty()) return refuse(refusals.join(u'\n'));

    // The additions as the import writes them, each with its 操作日志 add.
    if (!inserts.empty()) {
        std::vector<StatementParams> params;
        for (const QStringList& row : inserts)
            params.push_back({NumberParam(row[0]), NumberParam(row[1]), NumberParam(row[2]), TextParam(row[3]),
                              NumberParam(row[4])});
        const TableDef* table = FindAnyTable(kPayEntryTable);
        const CInsertLogBinder log(connection, *table);
        std::vector<QByteArray> utf8(5);
        std::vector<std::string_view> texts(5);
        const auto logValues = [&](size_t r, BoundValues& values) {
            for (size_t c = 0; c < 5; ++c) {
                utf8[c] = inserts[r][qsizetype(c)].toUtf8();
                texts[c] = std::string_view(utf8[c].constData(), size_t(utf8[c].size()));
            }
            log.Bind(texts, values);
            return true;
        };
        std::optional<BatchRefusal> refusal = connection.ExecuteMany(InsertInto(kPayEntryTable).sql, params);
        if (!refusal) refusal = connection.ExecuteBound(log.Statement(), inserts.size(), logValues);
        if (refusal) return failed(refusal->message);
        connection.NoteChanged(kPayEntryTable);
    }
    const ChangeStatement update = UpdateSet(kPayEntryTable, {QStringLiteral("金额")}, kEntryKey);
    const ChangeStatement remove = DeleteFrom(kPayEntryTable, kEntryKey);
    for (const QStringList& row : updates)
        if (!ExecuteAndLogQuietly(
                connection, update.sql,
                {NumberParam(row[4]), NumberParam(row[0]), NumberParam(row[1]), NumberParam(row[2]), TextParam(row[3])},
                update.audited))
            return failed(connection.LastError());
    for (const QStringList& row : removals)
        if (!ExecuteAndLogQuietly(connection, remove.sql,
                                  {NumberParam(row[0]), NumberParam(row[1]), NumberParam(row[2]), TextParam(row[3])},
                                  remove.audited))
            return failed(connection.LastError());
    if (!transaction.Commit()) return failed(transaction.Error());

    result.added = static_cast<int>(inserts.size());
    result.changed = static_cast<int>(updates.size());
    result.removed = static_cast<int>(removals.size());
    std::vector<QStringList> changed = inserts;
    changed.insert(changed.end(), updates.begin(), updates.end());
    changed.insert(changed.end(), removals.begin(), removals.end());
    result.paidNotice = PaidMonthsNotice(connection, kPayEntryTable, changed);
    m_typed.clear();
    return result;
}
