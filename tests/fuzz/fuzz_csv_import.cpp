// The CSV reader with the import's row checks: any file is read and checked
// without a crash; every row is good or bad, a good row holds exactly what the
// database would take (no NUL, whole numbers written as they are stored), and
// no message carries a NUL on. The lookups and stored rows come from a small
// embedded database made once per run.
#include "FuzzSupport.h"

#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "domain/operations/Migrations.h"
#include "domain/records/CsvReader.h"
#include "domain/records/TableImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

CDbConnection& Database()
{
    static QTemporaryDir dir;
    static std::unique_ptr<CDbConnection> connection = [] {
        FUZZ_CHECK(dir.isValid());
        const QString catalog = dir.filePath(QStringLiteral("fuzz"));
        QFile file(catalog + QStringLiteral(".db"));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.close();
        auto c = std::make_unique<CDbConnection>();
        FUZZ_CHECK(c->Connect(QStringLiteral("."), catalog, QStringLiteral("sa"), QString(), -1));
        CDbTransaction transaction(*c, CDbTransaction::Failures::Quiet);
        FUZZ_CHECK(CreateCurrentSchema(*c));
        for (const char* sql : {"insert into 部门 values (1, '人事部')", "insert into 人员状态 values (1, '在职')",
                                "insert into 职务 values (1, '职员')",
                                "insert into 员工 (员工号, 员工名称, 年龄) values (1001, '张三', 30)",
                                "insert into 考勤 values (1001, 2024, 1, 0, 0, 0)"})
            FUZZ_CHECK(c->ExecuteQuietly(QString::fromUtf8(sql), {}));
        FUZZ_CHECK(transaction.Commit());
        return c;
    }();
    return *connection;
}

bool IsCanonicalInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && QString::number(value) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const TableDef* table = CTableImport::ImportTable(choice & 1 ? QStringLiteral("考勤") : QStringLiteral("员工"));
    QByteArray csv = input.Rest();
    // Mostly after the table's own header, so that the checks of the rows are reached.
    if (choice & 2) {
        QStringList names;
        for (const ColumnDef& c : table->columns) names << QString::fromUtf8(c.name);
        csv.prepend(names.join(u',').toUtf8() + '\n');
    }

    // The reader fed whole and the reader fed in pieces agree.
    const TableFileContent whole = ReadCsvData(csv);
    std::vector<TableFileRow> streamed;
    const QString fault = StreamCsvData(csv, [&streamed](TableFileRow& row) {
        streamed.push_back(row);
        return true;
    });
    FUZZ_CHECK(fault == whole.fault);
    if (whole.fault.isEmpty()) {
        FUZZ_CHECK(streamed.size() == whole.rows.size());
        for (size_t i = 0; i < streamed.size(); ++i)
            FUZZ_CHECK(streamed[i].line == whole.rows[i].line && streamed[i].cells == whole.rows[i].cells);
    }

    CTableImport import(Database(), *table);
    if (!import.Check(whole)) {
        FUZZ_CHECK(!import.Fault().isEmpty() && !import.Fault().contains(QChar(0)));
        FUZZ_CHECK(import.RowCount() == 0);
        return 0;
    }
    FUZZ_CHECK(size_t(import.GoodCount() + import.BadCount()) == import.RowCount());
    for (size_t i = 0; i < import.RowCount(); ++i) {
        const ImportRow row = import.Row(i);
        FUZZ_CHECK(row.values.size() == qsizetype(table->columns.size()));
        if (!row.IsGood()) {
            FUZZ_CHECK(!row.Message().contains(QChar(0)));
            continue;
        }
        for (size_t c = 0; c < table->columns.size(); ++c) {
            const QString& value = row.values[qsizetype(c)];
            FUZZ_CHECK(!value.contains(QChar(0)));
            if (table->columns[c].type == ColumnType::Integer) FUZZ_CHECK(IsCanonicalInteger(value));
        }
    }
    return 0;
}
