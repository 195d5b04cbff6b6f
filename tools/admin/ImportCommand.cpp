#include "tools/admin/ImportCommand.h"

#include "data/DbConnection.h"
#include "domain/payroll/PayItems.h"
#include "domain/records/Schema.h"
#include "domain/records/TableImport.h"

#include <QTextStream>

namespace {

// A stored value on one line of the tab-separated listing: backslash, tab and
// line breaks written as escapes.
QString ListedValue(QString value)
{
    // Backslash goes first: replaced later, it would double the backslashes the other three lines
    // put in, and a tab would no longer read as \t.
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\t', QStringLiteral("\\t"));
    value.replace(u'\n', QStringLiteral("\\n"));
    value.replace(u'\r', QStringLiteral("\\r"));
    return value;
}

}  // namespace

int RunImportCommand(const QStringList& arguments, const std::function<bool(CDbConnection&, bool forChanges)>& connect)
{
    const QString tableWord = arguments.value(0);
    const TableDef* table = tableWord == u"employees"    ? CTableImport::ImportTable(QStringLiteral("员工"))
                            : tableWord == u"attendance" ? CTableImport::ImportTable(QStringLiteral("考勤"))
                            : tableWord == u"contracts"  ? CTableImport::ImportTable(QStringLiteral("劳动合同"))
                            : tableWord == u"bases"      ? FindAnyTable(kBaseTable)
                            : tableWord == u"pay-items"  ? FindAnyTable(kPayEntryTable)
                                                         : nullptr;
    if (!table) return kImportUsageFault;
    bool skipBad = false, dryRun = false;
    QStringList files;
    for (const QString& a : arguments.mid(1)) {
        if (a == u"--skip-bad")
            skipBad = true;
        else if (a == u"--dry-run")
            dryRun = true;
        else if (a.startsWith(u'-') && a.size() > 1)
            return kImportUsageFault;
        else
            files << a;
    }
    if (files.size() != 1 || files.front().isEmpty()) return kImportUsageFault;

    QTextStream out(stdout), err(stderr);
    const QString tableName = QString::fromUtf8(table->name);
    CDbConnection connection;
    if (!connect(connection, !dryRun)) return 1;

    CTableImport import(connection, *table);
    const bool payItems = tableName == kBaseTable || tableName == kPayEntryTable;
    if (payItems) {
        if (!HasPayItemTables(connection)) {
            err << QStringLiteral("数据库中没有%1表，请先升级数据库\n").arg(tableName);
            return 1;
        }
        std::optional<PayRowCheck> check = PayImportCheck(connection, tableName);
        if (!check) {
            err << QStringLiteral("无法读取工资规则或工资项目：") << connection.LastError().simplified() << "\n";
            return 1;
        }
        import.SetRowCheck(std::move(*check));
    }
    if (!import.Check(files.front())) {
        err << import.Fault() << "\n";
        return 1;
    }
    for (const ImportRow& row : import.BadRows()) err << row.Message() << "\n";
    err.flush();
    const int good = import.GoodCount(), bad = import.BadCount();

    if (dryRun) {
        out << import.ColumnNames().join(u'\t') << "\n";
        for (size_t i = 0; i < import.RowCount(); ++i) {
            const ImportRow row = import.Row(i);
            if (!row.IsGood()) continue;
            QStringList values;
            for (const QString& v : row.values) values << ListedValue(v);
            out << values.join(u'\t') << "\n";
        }
        out << QStringLiteral("检查完毕：%1行正确，%2行错误，未写入数据库\n").arg(good).arg(bad);
        return bad ? 1 : 0;
    }
    if (bad && !skipBad) {
        err << QStringLiteral("%1行中有%2行错误，未导入任何数据（--skip-bad 只导入%3个正确行）\n")
                   .arg(import.RowCount())
                   .arg(bad)
                   .arg(good);
        return 1;
    }
    if (good == 0) {
        err << QStringLiteral("没有正确的行，未导入任何数据\n");
        return 1;
    }
    if (!import.StoreGoodRows()) {
        err << import.Fault() << "\n";
        return 1;
    }
    if (bad)
        out << QStringLiteral("已导入%1行到%2，跳过%3个错误行\n").arg(good).arg(tableName).arg(bad);
    else
        out << QStringLiteral("已导入%1行到%2\n").arg(good).arg(tableName);
    QString paid = import.PaidMonthsNotice();
    if (payItems) {
        std::vector<QStringList> stored;
        for (size_t i = 0; i < import.RowCount(); ++i)
            if (ImportRow row = import.Row(i); row.IsGood()) stored.push_back(std::move(row.values));
        paid = PaidMonthsNotice(connection, tableName, stored);
    }
    if (!paid.isEmpty()) err << paid << "\n";
    return 0;
}
