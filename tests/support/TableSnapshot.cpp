#include "tests/support/TableSnapshot.h"

#include "data/DbCatalog.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "domain/records/Schema.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString Cell(const FieldValue& v)
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return QStringLiteral("NULL");
    case VT_I2:
    case VT_I4:
    case VT_I8: return QStringLiteral("I:") + QString::number(v.integer);
    case VT_R4:
    case VT_R8: return QStringLiteral("R:") + QString::number(v.real, 'g', 17);
    default: return QStringLiteral("T:") + VariantToText(v);
    }
}

// The rows of the table as parameters for an insert of the same values.
bool CopyRows(CDbConnection& from, CDbConnection& to, const QString& table)
{
    CDbRecordset rs;
    rs.SetConnection(&from);
    if (!rs.Open(QStringLiteral("select * from ") + table)) return false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList marks;
        StatementParams params;
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            const FieldValue v = rs.GetFieldValue(i);
            if (v.vt == VT_NULL) {
                marks << QStringLiteral("null");
                continue;
            }
            marks << QStringLiteral("?");
            if (v.vt == VT_R8)
                params.push_back(NumberParam(QString::number(v.real, 'g', 17)));
            else if (v.vt == VT_I4 || v.vt == VT_I8)
                params.push_back(NumberParam(QString::number(v.integer)));
            else
                params.push_back(TextParam(VariantToText(v)));
        }
        if (!to.ExecuteQuietly(QStringLiteral("insert into %1 values(%2)").arg(table, marks.join(u',')), params))
            return false;
    }
    return true;
}

}  // namespace

TableSnapshot Snapshot(CDbConnection& connection, const QStringList& tables)
{
    TableSnapshot snapshot;
    CDbRecordset rs;
    rs.SetConnection(&connection);
    for (const QString& table : tables) {
        // Makes the entry even for a table without rows, which stays distinct from an unreadable
        // one.
        QStringList& rows = snapshot[table];
        if (!rs.Open(QStringLiteral("select * from ") + table)) {
            rows << QStringLiteral("<cannot read>");
            continue;
        }
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) cells << Cell(rs.GetFieldValue(i));
            rows << cells.join(QStringLiteral(" | "));
        }
        // The select has no order of its own; sorting lets equal contents compare equal,
        // duplicates included.
        rows.sort();
    }
    return snapshot;
}

QStringList TwelveTables()
{
    QStringList names;
    for (const TableDef& t : SchemaTables()) names << QString::fromUtf8(t.name);
    return names;
}

QStringList AllTables()
{
    QStringList names = TwelveTables();
    for (const AddedTableDef& t : AddedTables()) names << QString::fromUtf8(t.table.name);
    return names;
}

QStringList StoredTables(CDbConnection& connection)
{
    QStringList names = ListTables(connection).value_or(QStringList{QStringLiteral("<cannot read>")});
    names.sort();
    return names;
}

QString LegacyDatabaseFile()
{
    return qEnvironmentVariable("QUORVAN_SOURCE_DIR") + QStringLiteral("/tests/data/legacy-demo.db");
}

std::unique_ptr<CDbConnection> OpenLegacyCopy(QTemporaryDir& dir)
{
    // Never opened in place, so the committed file stays as it is.
    const QString copy = dir.filePath(QStringLiteral("legacy"));
    // QFile::copy never overwrites, so a second call on the same folder returns null.
    auto c = std::make_unique<CDbConnection>();
    if (!QFile::copy(LegacyDatabaseFile(), copy + QStringLiteral(".db")) ||
        !c->Connect(QStringLiteral("."), copy, QStringLiteral("sa"), QString(), -1))
        return nullptr;
    return c;
}

bool LoadLegacyDatabase(TestDatabase& db)
{
    CDbConnection& c = db.Connection();
    if (db.Engine() == DbEngine::Sqlite) {
        // The connection must let go of the file before it is replaced, and the old file must go
        // before the copy.
        c.Close();
        const QString file = db.SqliteFile();
        return QFile::remove(file) && QFile::copy(LegacyDatabaseFile(), file) && c.Open(QString(), -1);
    }
    // Declared before the connection, so the folder is removed only after that has closed.
    QTemporaryDir dir;
    const std::unique_ptr<CDbConnection> source = OpenLegacyCopy(dir);
    if (!source) return false;
    for (const QString& sql : CreateTableStatements(db.Engine()))
        if (!c.ExecuteQuietly(sql, {})) return false;
    for (const QString& table : TwelveTables())
        if (!CopyRows(*source, c, table)) return false;
    return true;
}
