#include "domain/records/TableImport.h"

#include "domain/records/PersonStore.h"

#include "base/AppGlobals.h"
#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "data/FieldValue.h"
#include "data/NumberText.h"
#include "data/ResultRows.h"
#include "office/CalcSession.h"
#include "domain/records/AuditTrail.h"
#include "domain/records/Roles.h"
#include "domain/records/AttendanceChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string_view>
#include <unordered_set>

namespace {

const QString kNeedsOffice = QStringLiteral("读取工作簿需要LibreOffice Calc，或把文件另存为CSV（UTF-8）");

// The first sheet of a workbook, through an office started for this read alone.
TableFileContent ReadWorkbook(const QString& path)
{
    if (QString fault = ReadWholeFile(path); !fault.isEmpty()) return {std::move(fault), {}};
    CCalcSession session;
    if (session.Load() != QC_OK || session.Start() != QC_OK) return {kNeedsOffice, {}};
    int rows = 0, columns = 0;
    QStringList texts;
    if (session.OpenReadOnly(QFileInfo(path).absoluteFilePath()) != QC_OK ||
        session.ReadSheet(1, rows, columns, texts) != QC_OK)
        return {QStringLiteral("无法打开工作簿%1：%2").arg(QDir::toNativeSeparators(path), session.Error()), {}};
    session.CloseDocument();
    session.Quit();
    TableFileContent content;
    content.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) content.rows.push_back({r + 1, texts.mid(qsizetype(r) * columns, columns)});
    return content;
}

// A whole number as the number class reads it (ParseDecimalNumber): a sign,
// digits and at most one point with nothing but zeros after it (12.0 is 12);
// within 32 bits. The text is trimmed already. canonical tells whether the text
// is the number as it is written back (no "+", point or leading zero).
std::optional<int> ImportInteger(QStringView text, bool* canonical = nullptr)
{
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    const bool plus = i < text.size() && text[i] == u'+';
    if (negative || plus) ++i;
    const qsizetype first = i;
    long long value = 0;
    int digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 2;  // out of range
    }
    const bool whole = i == text.size();
    if (i < text.size() && text[i] == u'.')
        for (++i; i < text.size() && text[i] == u'0'; ++i) ++digits;
    if (i != text.size() || digits == 0) return std::nullopt;
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    if (canonical) *canonical = whole && !plus && i > first && (text[first] != u'0' || (i == first + 1 && !negative));
    return static_cast<int>(value);
}

// How a column's cells are checked.
enum class Rule { Integer, RequiredText, Text, Sex, Lookup };

struct LookupDef
{
    const char* column;
    const char* table;
    const QString* pickerQuery;
};

const LookupDef kLookups[] = {
    {"人员状态", "人员状态", &kStatePickerQuery}, {"原部门", "部门", &kDepartmentPickerQuery},
    {"现部门", "部门", &kDepartmentPickerQuery},  {"原职位", "职务", &kPostPickerQuery},
    {"现职位", "职务", &kPostPickerQuery},
};

const LookupDef* LookupOf(const ColumnDef& column)
{
    for (const LookupDef& l : kLookups)
        if (qstrcmp(l.column, column.name) == 0) return &l;
    return nullptr;
}

Rule RuleOf(const ColumnDef& column)
{
    if (column.type == ColumnType::Integer) return Rule::Integer;
    if (qstrcmp(column.name, "员工名称") == 0) return Rule::RequiredText;
    if (qstrcmp(column.name, "性别") == 0) return Rule::Sex;
    if (LookupOf(column)) return Rule::Lookup;
    return Rule::Text;
}

// The row identity of the table (员工号; 员工号, 年, 月) as numbers.
struct Key
{
    std::array<int, 3> parts{};
    bool operator==(const Key& other) const = default;
};
struct KeyHash
{
    size_t operator()(const Key& k) const
    {
        size_t h = 0;
        for (int p : k.parts) h = h * 1000003u ^ std::hash<int>()(p);
        return h;
    }
};

bool IsBlank(const QStringList& cells)
{
    for (const QString& c : cells)
        if (std::any_of(c.cbegin(), c.cend(), [](QChar ch) { return !ch.isSpace(); })) return false;
    return true;
}

// The cells up to the last one that is not empty.
qsizetype UsedWidth(const QStringList& cells)
{
    qsizetype width = cells.size();
    while (width > 0 && cells[width - 1].isEmpty()) --width;
    return width;
}

QString Quoted(const QString& text) { return u'“' + text + u'”'; }

}  // namespace

TableFileContent ReadTableFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv") return ReadCsvFile(path);
    if (suffix == u"xls" || suffix == u"xlsx" || suffix == u"ods") return ReadWorkbook(path);
    const QString ext = QFileInfo(path).suffix().isEmpty() ? QString() : u'.' + QFileInfo(path).suffix();
    return {QStringLiteral("不支持的文件类型%1（可用 .csv、.xls、.xlsx、.ods）").arg(ext), {}};
}

QString ImportRow::Message() const { return QStringLiteral("第%1行：").arg(line) + reasons.join(u'；'); }

// What the checks of the rows need, made once for all of them.
struct CTableImport::Lookups
{
    std::unordered_set<int> employees;              // 员工号 of 员工
    std::unordered_set<Key, KeyHash> stored;        // the row identities already in the table
    std::map<const QString*, QSet<QString>> names;  // the names of each picker statement
    struct Column
    {
        QString name;
        Rule rule;
        const QSet<QString>* names;  // of a lookup column
        QString lookupTable;
        bool isEmployeeNumber;  // of a table other than 员工: must be in 员工
    };
    std::vector<Column> columns;
    // The person records: ID numbers held (number -> employee), contracts stored
    // and those of the good rows so far.
    std::map<QString, int> idOwners;
    std::vector<LabourContract> contracts;
    std::map<QString, int> contractLines;  // 合同编号 -> the line it was first seen on; 0 when stored
};

const TableDef* CTableImport::ImportTable(const QString& name)
{
    if (name == kContractTable) return FindAnyTable(name);
    if (name != u"员工" && name != u"考勤") return nullptr;
    return FindTable(name);
}

const QStringList& CTableImport::ProfileImportColumns()
{
    static const QStringList columns = {"身份证号", "出生日期", "入职日期", "参加工作日期", "联系电话", "银行账号"};
    return columns;
}

CTableImport::CTableImport(CDbConnection& connection, const TableDef& table) : m_connection(connection), m_table(table)
{}

QStringList CTableImport::ColumnNames() const
{
    QStringList names;
    for (const ColumnDef& c : m_table.columns) names << QString::fromUtf8(c.name);
    return names;
}

// The state of one check, from the header on.
struct CTableImport::Checking
{
    std::vector<int> cellOfColumn;
    qsizetype width = 0;
    Lookups lookups;
    std::unordered_map<Key, int, KeyHash> seen;  // row identity -> the line it was first seen on
    std::vector<qsizetype> keyColumns;
};

bool CTableImport::Check(const QString& path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return CheckRows([&path](const TableRowSink& sink) { return StreamCsvFile(path, sink); });
    return Check(ReadTableFile(path));
}

bool CTableImport::Check(TableFileContent content)
{
    return CheckRows([&content](const TableRowSink& sink) {
        for (TableFileRow& row : content.rows)
            if (!sink(row)) break;
        return content.fault;
    });
}

bool CTableImport::CheckRows(const std::function<QString(const TableRowSink&)>& read)
{
    m_index.clear();
    m_badRows.clear();
    m_goodValues.clear();
    m_profileCells.clear();
    m_fault.clear();
    std::unique_ptr<Checking> checking;
    bool refused = false;
    const QString fault = read([&](TableFileRow& row) {
        if (IsBlank(row.cells)) return true;
        for (QString& cell : row.cells)
            if (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace())) cell = cell.trimmed();
        if (checking) {
            CheckDataRow(row, *checking);
            return true;
        }
        checking = std::make_unique<Checking>();
        if (!MapHeader(row, checking->cellOfColumn) || !ReadLookups(checking->lookups)) {
            refused = true;
            return false;
        }
        checking->width = UsedWidth(row.cells);
        const QStringList names = ColumnNames();
        // A contract's 合同编号 is checked by the contract checks, in their words.
        if (m_table.name != kContractTable)
            for (const char* k : m_table.key) checking->keyColumns.push_back(names.indexOf(QString::fromUtf8(k)));
        return true;
    });
    if (!refused && !fault.isEmpty()) m_fault = fault;
    if (m_fault.isEmpty() && m_index.empty()) m_fault = QStringLiteral("文件中没有数据行");
    if (m_fault.isEmpty()) return true;
    m_index.clear();
    m_badRows.clear();
    m_goodValues.clear();
    return false;
}

void CTableImport::CheckDataRow(const TableFileRow& source, Checking& checking)
{
    const size_t columns = m_table.columns.size();
    ImportRow row;
    row.line = source.line;
    row.values.reserve(qsizetype(columns));
    for (size_t c = 0; c < columns; ++c) row.values << source.cells.value(checking.cellOfColumn[c]);
    for (int cell : m_profileCells) row.profile << (cell >= 0 ? source.cells.value(cell) : QString());
    if (IsBlank(row.profile)) row.profile.clear();  // no profile for this employee
    const qsizetype given = std::max(UsedWidth(source.cells), std::min(checking.width, source.cells.size()));
    if (given != checking.width) {
        row.reasons << QStringLiteral("应有%1个值，实有%2个").arg(checking.width).arg(given);
        Keep(std::move(row));
        return;
    }
    // A NUL would cut the text where the database or a reader stops; such a row
    // is told by that alone, so that no message carries the NUL on.
    for (qsizetype c = 0; c < source.cells.size(); ++c)
        if (source.cells[c].contains(QChar(0))) row.reasons << QStringLiteral("第%1列含有空字符").arg(c + 1);
    if (!row.IsGood()) {
        Keep(std::move(row));
        return;
    }
    CheckRow(row, checking.lookups);
    CheckPersonRow(row, checking.lookups);
    if (row.IsGood() && IsAttendance()) CheckAttendanceRanges(row);
    if (row.IsGood() && m_rowCheck) row.reasons << m_rowCheck(row.values);
    std::optional<Key> key;
    // A key of more than the numbers a Key holds (工资加减项's 项目) is checked by the table's own row check.
    if (!checking.keyColumns.empty() && checking.keyColumns.size() <= Key{}.parts.size()) key = Key{};
    for (size_t k = 0; k < checking.keyColumns.size() && key; ++k) {
        if (const std::optional<int> part = ImportInteger(row.values[checking.keyColumns[k]]))
            key->parts[k] = *part;
        else
            key.reset();
    }
    if (key) {
        // The row identity of an earlier good row makes the later row bad;
        // a row that is bad anyway leaves its identity to the next one.
        const auto first = checking.seen.find(*key);
        if (first != checking.seen.end()) row.reasons << QStringLiteral("与第%1行重复").arg(first->second);
        if (checking.lookups.stored.count(*key)) {
            if (m_table.key.size() == 1)
                row.reasons << QStringLiteral("员工号%1已经存在").arg(key->parts[0]);
            else
                row.reasons << QStringLiteral("%1中已有员工号%2的%3年%4月记录")
                                   .arg(QString::fromUtf8(m_table.name))
                                   .arg(key->parts[0])
                                   .arg(key->parts[1])
                                   .arg(key->parts[2]);
        }
        if (row.IsGood()) checking.seen.emplace(*key, row.line);
    }
    if (row.IsGood()) NotePersonRow(row, checking.lookups);
    Keep(std::move(row));
}

void CTableImport::Keep(ImportRow row)
{
    if (!row.IsGood()) {
        m_index.push_back({row.line, int(m_badRows.size()), 0});
        m_badRows.push_back(std::move(row));
        return;
    }
    m_index.push_back({row.line, -1, m_goodValues.size()});
    // Encoded straight into the buffer: at most three bytes per UTF-16 unit, and the NUL.
    // A row of a file with profile columns keeps as many profile texts, empty ones when it has no profile.
    const size_t profiles = m_profileCells.size();
    qsizetype room = qsizetype(profiles);
    for (const QString& value : row.values) room += value.size() * 3 + 1;
    for (const QString& value : row.profile) room += value.size() * 3;
    qsizetype used = m_goodValues.size();
    if (m_goodValues.capacity() < used + room) m_goodValues.reserve(std::max(2 * m_goodValues.capacity(), used + room));
    m_goodValues.resize(used + room);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const auto append = [&](const QString& value) {
        char* end = utf8.appendToBuffer(m_goodValues.data() + used, value);
        *end++ = '\0';
        used = end - m_goodValues.constData();
    };
    for (const QString& value : row.values) append(value);
    for (size_t p = 0; p < profiles; ++p) append(row.profile.value(qsizetype(p)));
    m_goodValues.resize(used);
}

ImportRow CTableImport::Row(size_t index) const
{
    const Entry& entry = m_index[index];
    if (entry.bad >= 0) return m_badRows[size_t(entry.bad)];
    ImportRow row;
    row.line = entry.line;
    const char* at = m_goodValues.constData() + entry.offset;
    const auto next = [&at] {
        const size_t length = std::strlen(at);
        QString value = QString::fromUtf8(at, qsizetype(length));
        at += length + 1;
        return value;
    };
    for (size_t c = 0; c < m_table.columns.size(); ++c) row.values << next();
    for (size_t p = 0; p < m_profileCells.size(); ++p) row.profile << next();
    if (IsBlank(row.profile)) row.profile.clear();
    return row;
}

bool CTableImport::MapHeader(const TableFileRow& header, std::vector<int>& cellOfColumn)
{
    const QStringList names = ColumnNames();
    cellOfColumn.assign(names.size(), -1);
    const bool employees = qstrcmp(m_table.name, "员工") == 0;
    m_profileCells.assign(employees ? ProfileImportColumns().size() : 0, -1);
    QStringList faults;
    const qsizetype width = UsedWidth(header.cells);
    for (qsizetype i = 0; i < width; ++i) {
        const QString& name = header.cells[i];
        const qsizetype column = names.indexOf(name);
        if (name.contains(QChar(0))) {
            faults << QStringLiteral("第%1列含有空字符").arg(i + 1);
        } else if (const qsizetype extra = employees ? ProfileImportColumns().indexOf(name) : -1; extra >= 0) {
            int& cell = m_profileCells[size_t(extra)];
            if (cell >= 0) faults << QStringLiteral("列") + Quoted(name) + QStringLiteral("重复");
            cell = int(i);
        } else if (column < 0) {
            faults << QStringLiteral("多余的列") + Quoted(name);
        } else if (cellOfColumn[size_t(column)] >= 0) {
            faults << QStringLiteral("列") + Quoted(name) + QStringLiteral("重复");
        } else {
            cellOfColumn[size_t(column)] = int(i);
        }
    }
    for (qsizetype c = 0; c < names.size(); ++c)
        if (cellOfColumn[size_t(c)] < 0) faults << QStringLiteral("缺少列") + Quoted(names[c]);
    if (std::none_of(m_profileCells.begin(), m_profileCells.end(), [](int cell) { return cell >= 0; }))
        m_profileCells.clear();  // a file without profile columns keeps no profile texts
    if (faults.isEmpty()) return true;
    m_fault = QStringLiteral("第%1行：").arg(header.line) + faults.join(u'；');
    return false;
}

bool CTableImport::ReadLookups(Lookups& lookups)
{
    // Reading and storing are each one operator command whose fault this import
    // tells in its own words (Fault()), once.
    CDbAction action(&m_connection);
    CQuietFaults quiet(m_connection);
    auto read = [this](const QString& table, const QString& sql) {
        auto rows = m_connection.Query(sql, {});
        if (!rows) m_fault = QStringLiteral("无法读取%1表：%2").arg(table, m_connection.LastError().simplified());
        return rows;
    };
    const auto employees = read(QStringLiteral("员工"), QStringLiteral("select 员工号 from 员工"));
    if (!employees) return false;
    for (int r = 0; r < employees->RowCount(); ++r) {
        bool ok = false;
        const int number = VariantToInt(employees->Value(r, 0), &ok);
        if (ok) lookups.employees.insert(number);
    }

    QStringList key;
    for (const char* k : m_table.key) key << QString::fromUtf8(k);
    const QString table = QString::fromUtf8(m_table.name);
    const auto stored = read(table, QStringLiteral("select %1 from %2").arg(key.join(u','), table));
    if (!stored) return false;
    for (int r = 0; r < stored->RowCount() && size_t(stored->ColumnCount()) <= Key{}.parts.size(); ++r) {
        Key k;
        bool all = true;
        for (int c = 0; c < stored->ColumnCount() && all; ++c) {
            bool ok = false;
            k.parts[size_t(c)] = VariantToInt(stored->Value(r, c), &ok);
            all = ok && stored->Kind(r, c) != CResultRows::CellKind::Null;
        }
        if (all) lookups.stored.insert(k);
    }

    for (const ColumnDef& column : m_table.columns) {
        const LookupDef* lookup = LookupOf(column);
        if (!lookup || lookups.names.count(lookup->pickerQuery)) continue;
        QString sql = *lookup->pickerQuery;  // as the pickers fill, with their aliases
        sql.replace(sql.indexOf(QStringLiteral("%s")), 2, QString::fromLatin1(g_strValueAlias));
        sql.replace(sql.indexOf(QStringLiteral("%s")), 2, QString::fromLatin1(g_strNameAlias));
        const auto names = read(QString::fromUtf8(lookup->table), sql);
        if (!names) return false;
        QSet<QString>& set = lookups.names[lookup->pickerQuery];
        for (int r = 0; r < names->RowCount(); ++r) set.insert(VariantToText(names->Value(r, 0)));
    }
    if (!m_profileCells.empty()) {
        const auto ids =
            read(kProfileTable, QStringLiteral("select 身份证号, 员工号 from 员工档案 where 身份证号 is not null"));
        if (!ids) return false;
        for (int r = 0; r < ids->RowCount(); ++r)
            lookups.idOwners.emplace(VariantToText(ids->Value(r, 0)), VariantToInt(ids->Value(r, 1)));
    }
    if (m_table.name == kContractTable) {
        const auto contracts =
            read(kContractTable, QStringLiteral("select 员工号, 合同编号, 合同类型, 开始日期, 结束日期, "
                                                "试用期结束日期 from 劳动合同"));
        if (!contracts) return false;
        for (int r = 0; r < contracts->RowCount(); ++r) {
            auto text = [&](int c) { return VariantToText(contracts->Value(r, c)); };
            lookups.contracts.push_back({VariantToInt(contracts->Value(r, 0)), text(1), text(2), DateOf(text(3)),
                                         DateOf(text(4)), DateOf(text(5))});
            lookups.contractLines.emplace(text(1), 0);
        }
    }
    for (const ColumnDef& column : m_table.columns) {
        const LookupDef* lookup = LookupOf(column);
        lookups.columns.push_back({QString::fromUtf8(column.name), RuleOf(column),
                                   lookup ? &lookups.names[lookup->pickerQuery] : nullptr,
                                   lookup ? QString::fromUtf8(lookup->table) : QString(),
                                   qstrcmp(column.name, "员工号") == 0 && qstrcmp(m_table.name, "员工") != 0});
    }
    return true;
}

void CTableImport::CheckRow(ImportRow& row, const Lookups& lookups)
{
    for (size_t c = 0; c < lookups.columns.size(); ++c) {
        const Lookups::Column& column = lookups.columns[c];
        QString& value = row.values[qsizetype(c)];
        switch (column.rule) {
        case Rule::Integer:
            if (value.isEmpty()) {
                row.reasons << column.name + QStringLiteral("不能为空");
            } else if (bool canonical = false; const std::optional<int> number = ImportInteger(value, &canonical)) {
                if (!canonical) value = QString::number(*number);
                if (column.isEmployeeNumber && !lookups.employees.count(*number))
                    row.reasons << QStringLiteral("员工号%1不存在").arg(*number);
            } else {
                row.reasons << column.name + Quoted(value) + QStringLiteral("不是整数");
            }
            break;
        case Rule::RequiredText:
            if (value.isEmpty()) row.reasons << column.name + QStringLiteral("不能为空");
            break;
        case Rule::Sex:
            if (!value.isEmpty() && value != u"男" && value != u"女")
                row.reasons << QStringLiteral("性别只能是“男”或“女”");
            break;
        case Rule::Lookup:
            if (!value.isEmpty() && !column.names->contains(value))
                row.reasons << column.name + Quoted(value) + QStringLiteral("不在") + column.lookupTable +
                                   QStringLiteral("表中");
            break;
        case Rule::Text: break;
        }
    }
}

namespace {

// The joined messages of the person checks, one reason each.
QStringList Reasons(const QString& joined) { return joined.split(u'！', Qt::SkipEmptyParts); }

// A contract row: 员工号, 合同编号, 合同类型, 开始日期, 结束日期, 试用期结束日期, 备注.
LabourContract ContractOf(const ImportRow& row)
{
    return {WholeNumber(row.values.value(0)).value_or(0),
            row.values.value(1),
            row.values.value(2),
            DateOf(row.values.value(3)),
            DateOf(row.values.value(4)),
            DateOf(row.values.value(5))};
}

}  // namespace

void CTableImport::CheckPersonRow(ImportRow& row, const Lookups& lookups) const
{
    if (!row.profile.isEmpty()) {
        PersonProfile p;
        p.number = row.values.value(0);
        QString* fields[] = {&p.idNumber, &p.birthDate, &p.hireDate, &p.workStartDate, &p.phone, &p.bankAccount};
        for (qsizetype i = 0; i < row.profile.size(); ++i) *fields[i] = row.profile[i];
        row.profile[0] = p.idNumber = NormalizedIdNumber(p.idNumber);
        std::optional<int> owner;
        if (const auto held = lookups.idOwners.find(p.idNumber);
            !p.idNumber.isEmpty() && held != lookups.idOwners.end())
            owner = held->second;
        row.reasons << Reasons(CheckProfile(p, row.values.value(2), QDate::currentDate(), owner));
    }
    if (m_table.name != kContractTable) return;
    const QString dates = ContractDateProblems(row.values.value(3), row.values.value(4), row.values.value(5));
    row.reasons << Reasons(dates);
    if (!dates.isEmpty()) return;
    const LabourContract c = ContractOf(row);
    if (const auto seen = lookups.contractLines.find(c.number);
        !c.number.isEmpty() && seen != lookups.contractLines.end())
        row.reasons << (seen->second == 0 ? QStringLiteral("合同编号%1已经存在").arg(c.number)
                                          : QStringLiteral("合同编号与第%1行重复").arg(seen->second));
    row.reasons << Reasons(CheckContract(c, lookups.contracts));
}

void CTableImport::NotePersonRow(const ImportRow& row, Lookups& lookups) const
{
    if (!row.profile.isEmpty() && !row.profile[0].isEmpty())
        lookups.idOwners.emplace(row.profile[0], WholeNumber(row.values.value(0)).value_or(0));
    if (m_table.name != kContractTable) return;
    lookups.contracts.push_back(ContractOf(row));
    lookups.contractLines.emplace(row.values.value(1), row.line);
}

namespace {

// A fault of the database itself, in its class's words; empty for a refusal.
QString FaultWords(DbFault fault)
{
    switch (fault) {
    case DbFault::NotAnswering: return QStringLiteral("数据库服务器没有响应，未导入任何数据");
    case DbFault::Lost: return QStringLiteral("与数据库的连接已断开，未导入任何数据");
    case DbFault::Locked: return QStringLiteral("数据库正被其他程序或用户锁定，未导入任何数据");
    case DbFault::ReadOnly: return QStringLiteral("数据库是只读的，未导入任何数据");
    case DbFault::Full: return QStringLiteral("磁盘空间不足，未导入任何数据");
    case DbFault::None:
    case DbFault::Refused: break;
    }
    return {};
}

}  // namespace

void CTableImport::CheckAttendanceRanges(ImportRow& row) const
{
    const QStringList names = ColumnNames();
    const auto value = [&](const char* column) { return row.values[names.indexOf(QString::fromUtf8(column))]; };
    const QString year = value("年"), month = value("月");
    for (const QString& message :
         {YearMonthRangeRefusal(year, QStringLiteral("1")), YearMonthRangeRefusal(QStringLiteral("2000"), month)})
        if (!message.isEmpty()) row.reasons << message;
    row.reasons << AttendanceFigureRefusals(year, month, value("迟到时间"), value("加班时间"), value("出差天数"));
}

QString CTableImport::PaidMonthsNotice() const
{
    if (m_paidMonths.isEmpty()) return {};
    return QStringLiteral("以下员工该月的工资已经计算，考勤改变后请重新计算工资：") +
           m_paidMonths.join(QStringLiteral("、"));
}

bool CTableImport::StoreGoodRows()
{
    m_paidMonths.clear();
    m_fault.clear();
    if (!MayChangeNow(m_connection, {QString::fromUtf8(m_table.name)})) {
        m_fault = kNoPermissionMessage;
        return false;
    }
    CDbAction action(&m_connection);
    CQuietFaults quiet(m_connection);
    std::vector<size_t> good;  // the entries of the good rows, in order
    good.reserve(m_index.size() - m_badRows.size());
    for (size_t i = 0; i < m_index.size(); ++i)
        if (m_index[i].bad < 0) good.push_back(i);

    // Each row is bound straight from its kept texts into values reused row after
    // row, for the insert and then for its 操作日志 add, all in one transaction;
    // so are the profiles of an employee file after them, into 员工档案.
    std::vector<std::string_view> texts(m_table.columns.size());
    const TableDef* profileTable = m_profileCells.empty() ? nullptr : FindAnyTable(kProfileTable);
    // 员工号, the profile columns, then 离职日期, 离职原因 and 备注 left empty.
    std::vector<std::string_view> profileTexts(profileTable ? profileTable->columns.size() : 0);
    const auto textsOf = [&](size_t row) {
        const char* at = m_goodValues.constData() + m_index[good[row]].offset;
        const auto next = [&at] {
            const std::string_view text(at);
            at += text.size() + 1;
            return text;
        };
        for (std::string_view& text : texts) text = next();
        if (!profileTable) return;
        profileTexts[0] = texts[0];
        for (size_t p = 0; p < m_profileCells.size(); ++p) profileTexts[p + 1] = next();
    };
    const auto bind = [](const TableDef& table, const std::vector<std::string_view>& row, BoundValues& values) {
        values.resize(row.size());
        for (size_t c = 0; c < row.size(); ++c) {
            BoundValue& v = values[c];
            if (table.columns[c].paramClass() == ParamClass::Text) {
                // The kept text itself, not a copy: m_goodValues outlives the statements.
                v.kind = BoundValue::Kind::Text;
                v.text = QByteArray::fromRawData(row[c].empty() ? "" : row[c].data(), qsizetype(row[c].size()));
            } else if (table.columns[c].type == ColumnType::Money) {
                // Amounts the table's row check passed: at most two decimals.
                v.kind = BoundValue::Kind::Real;
                std::from_chars(row[c].data(), row[c].data() + row[c].size(), v.real);
            } else {
                // Checked whole numbers within 32 bits, in their canonical form.
                v.kind = BoundValue::Kind::Integer;
                std::from_chars(row[c].data(), row[c].data() + row[c].size(), v.integer);
            }
        }
        return true;
    };
    const auto rowValues = [&](size_t row, BoundValues& values) {
        textsOf(row);
        return bind(m_table, texts, values);
    };
    const CInsertLogBinder log(m_connection, m_table);
    const auto logValues = [&](size_t row, BoundValues& values) {
        textsOf(row);
        log.Bind(texts, values);
        return true;
    };
    std::vector<size_t> profiled;  // the good rows (places in good) that have a profile
    if (profileTable) {
        for (size_t row = 0; row < good.size(); ++row) {
            textsOf(row);
            const auto given = [](std::string_view text) { return !text.empty(); };
            if (std::any_of(profileTexts.begin() + 1, profileTexts.end(), given)) profiled.push_back(row);
        }
    }
    const auto profileValues = [&](size_t row, BoundValues& values) {
        textsOf(profiled[row]);
        return bind(*profileTable, profileTexts, values);
    };
    std::optional<CInsertLogBinder> profileLog;
    if (profileTable) profileLog.emplace(m_connection, *profileTable);
    const auto profileLogValues = [&](size_t row, BoundValues& values) {
        textsOf(profiled[row]);
        profileLog->Bind(profileTexts, values);
        return true;
    };

    std::optional<BatchRefusal> refusal;
    int refusedLine = 0;  // the line of the row the database refused, when it says
    const auto refusedRow = [&](size_t count) { return refusal && refusal->row >= 0 && size_t(refusal->row) < count; };
    CDbTransaction transaction(m_connection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive()) refusal = BatchRefusal{0, -1, transaction.Error(), transaction.Fault()};
    if (!refusal) {
        refusal = m_connection.ExecuteBound(InsertInto(QString::fromUtf8(m_table.name)).sql, good.size(), rowValues);
        if (refusedRow(good.size())) refusedLine = m_index[good[size_t(refusal->row)]].line;
    }
    if (!refusal && (refusal = m_connection.ExecuteBound(log.Statement(), good.size(), logValues))) refusal->batch = 1;
    if (!refusal && !profiled.empty()) {
        refusal = m_connection.ExecuteBound(InsertInto(kProfileTable).sql, profiled.size(), profileValues);
        if (refusedRow(profiled.size())) refusedLine = m_index[good[profiled[size_t(refusal->row)]]].line;
        if (!refusal) refusal = m_connection.ExecuteBound(profileLog->Statement(), profiled.size(), profileLogValues);
        if (!refusal) m_connection.NoteChanged(kProfileTable);
    }
    if (!refusal) m_connection.NoteChanged(QString::fromUtf8(m_table.name));
    if (!refusal && IsAttendance()) NotePaidMonths(good);
    if (!refusal && !transaction.Commit()) refusal = BatchRefusal{1, -1, transaction.Error(), transaction.Fault()};
    if (!refusal) return true;
    m_paidMonths.clear();
    if (const QString words = FaultWords(refusal->fault); !words.isEmpty()) {
        m_fault = words;
        return false;
    }
    QString message = refusal->message.simplified();
    if (refusedLine > 0) message = QStringLiteral("第%1行：").arg(refusedLine) + message;
    m_fault = QStringLiteral("数据库拒绝写入，未导入任何数据：") + message;
    return false;
}

void CTableImport::NotePaidMonths(const std::vector<size_t>& good)
{
    // Read inside the import's transaction: what it notes was paid when the rows went in.
    const auto paid = m_connection.Query(QStringLiteral("select 员工号, 年, 月 from 工资"), {});
    if (!paid) return;
    std::unordered_set<Key, KeyHash> months;
    for (int r = 0; r < paid->RowCount(); ++r)
        months.insert(
            Key{{VariantToInt(paid->Value(r, 0)), VariantToInt(paid->Value(r, 1)), VariantToInt(paid->Value(r, 2))}});
    for (const size_t entry : good) {
        // 员工号, 年 and 月 lead every kept row of 考勤.
        Key k;
        const char* at = m_goodValues.constData() + m_index[entry].offset;
        for (int& part : k.parts) {
            const std::string_view text(at);
            std::from_chars(text.data(), text.data() + text.size(), part);
            at += text.size() + 1;
        }
        if (months.count(k))
            m_paidMonths << QStringLiteral("员工号%1的%2年%3月").arg(k.parts[0]).arg(k.parts[1]).arg(k.parts[2]);
    }
}
