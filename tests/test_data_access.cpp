#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/PostgresEngine.h"
#include "domain/records/Schema.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Six marks, filled in order by Attendance. The text is also compared inside the expected error
// message, so statement and message stay in step by sharing this constant.
const QString kInsertAttendance = QStringLiteral("insert into 考勤 values(?,?,?,?,?,?)");

StatementParams Attendance(const QString& number, const QString& year = "2026", const QString& late = "1")
{
    return {NumberParam(number), NumberParam(year), NumberParam("3"),
            NumberParam(late),   NumberParam("0"),  NumberParam("0")};
}

// What another connection sees, as the first cell of the first row.
QString Scalar(CDbConnection& connection, const QString& sql)
{
    CDbRecordset rs;
    rs.SetConnection(&connection);
    // The bracketed words cannot be mistaken for a cell value, so a failed comparison tells a
    // refused query from an empty result.
    if (!rs.Open(sql)) return QStringLiteral("<not open>");
    return rs.IsEOF() ? QStringLiteral("<no row>") : rs.GetFieldText(0);
}

// Every row of the open result: GetFieldText of each column.
std::vector<QStringList> CellTexts(CDbRecordset& rs)
{
    std::vector<QStringList> rows;
    // Starts at the current row, not the first, and leaves the result at its end; a caller that
    // has already moved must call MoveFirst before. The result must be open: on a closed one IsEOF
    // is false and this loop would not end.
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i) cells << rs.GetFieldText(i);
        rows.push_back(cells);
    }
    return rows;
}

QList<int> ColumnTypes(const CDbRecordset& rs)
{
    QList<int> types;
    // On a closed result the field count is -1, so the loop does not run and the list is empty.
    for (int i = 0; i < rs.GetFieldCount(); ++i) types << rs.GetFieldType(i);
    return types;
}

}  // namespace

class TestDataAccess : public QObject
{
    Q_OBJECT
private slots:
    void embeddedDatabaseMustExist()
    {
        QTemporaryDir dir;
        CDbConnection c;
        QVERIFY(!c.Connect(".", dir.filePath("missing"), "sa", "", -1));
        // SQLite by default creates a file that is not there, so a mistyped path would yield a new
        // empty database. The failed Connect must leave nothing behind. The name is passed without
        // its suffix: "missing" stands for missing.db.
        QVERIFY(!QFile::exists(dir.filePath("missing.db")));
        // SQLite opens any file and notices a bad header only when it first reads, so Connect has
        // to fail on content as well as on absence. Closing the file first makes sure the bytes
        // are on disk.
        QFile junk(dir.filePath("junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database file, it only has the name of one");
        junk.close();
        QVERIFY(!c.Connect(".", dir.filePath("junk"), "sa", "", -1));
        QVERIFY(!c.IsOpen());
        QVERIFY(!c.Connect("otherhost", dir.filePath("junk"), "sa", "", -1));
        QVERIFY(!c.Connect(".", dir.filePath("junk"), "sa", "", -1, "NoSuchProvider"));
    }

    // The argument true is given where the test also holds over the ODBC drivers; tests marked
    // "Native only" call this without it.
    void openAndReopen_data() { AddEngineRows(true); }
    void openAndReopen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection fresh;
        // An empty string means "use the stored one", and a connection that has never connected
        // has none.
        QVERIFY(!fresh.Open(QString(), -1));
        CDbConnection& c = db.Connection();
        QVERIFY(c.IsOpen());
        QVERIFY(c.Open(QString(), -1));  // the stored string, closing first
        QVERIFY(c.IsOpen());
        c.Close();
        QVERIFY(!c.IsOpen());
        // Closing a closed connection must be harmless, and the stored string must survive it,
        // since the next Open relies on it.
        c.Close();
        QVERIFY(c.Open(QString(), -1));
        // Unlike Close, Release also forgets the stored string, so the Open that follows has
        // nothing to fall back on.
        c.Release();
        QVERIFY(!c.IsOpen());
        QVERIFY(!c.Open(QString(), -1));
        MessageRecorder boxes;
        // Execute on a closed connection returns false and shows the same message as a statement
        // refused by the database.
        QVERIFY(!c.Execute("delete from 考勤", {}, 1));
        QCOMPARE(boxes.Texts(), QStringList{"SQL:delete from 考勤 执行异常！"});
    }

    void numberClassParameters_data()
    {
        QTest::addColumn<DbEngine>("engine");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stored");
        // Written out instead of using AddEngineRows because each engine is crossed with eight
        // values, giving sixteen rows. The engine name in the row name keeps them distinct in the
        // test log.
        for (DbEngine e : {DbEngine::Sqlite, DbEngine::PostgreSql}) {
            const QByteArray n = TestDatabase::EngineName(e).toLatin1();
            QTest::newRow(n + " 12") << e << "12" << true;
            QTest::newRow(n + " -3") << e << "-3" << true;
            QTest::newRow(n + " blanks around 7") << e << " 7 " << true;
            // What counts is the value, not the spelling: 12.0 has no fraction and fits an integer
            // column, while 6.5 further down is refused and not rounded.
            QTest::newRow(n + " 12.0 is whole") << e << "12.0" << true;
            QTest::newRow(n + " empty") << e << "" << false;
            QTest::newRow(n + " 12a") << e << "12a" << false;
            QTest::newRow(n + " fraction into integer column") << e << "4000.90" << false;
            QTest::newRow(n + " half into integer column") << e << "6.5" << false;
        }
    }

    void numberClassParameters()
    {
        QFETCH(DbEngine, engine);
        QFETCH(QString, value);
        QFETCH(bool, stored);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        MessageRecorder boxes;
        QCOMPARE(db.Connection().Execute(kInsertAttendance, Attendance("1001", "2026", value), 1), stored);
        QCOMPARE(boxes.Texts(), stored ? QStringList() : QStringList{"SQL:" + kInsertAttendance + " 执行异常！"});
        if (!stored) {
            QCOMPARE(boxes.Requests()[0].caption, QStringLiteral("Quorvan"));
            QCOMPARE(boxes.Requests()[0].icon, MessageIcon::Warning);
        }
        auto second = db.OpenSecondConnection();
        QVERIFY(second);
        QCOMPARE(Scalar(*second, "select count(*) from 考勤"), stored ? QStringLiteral("1") : QStringLiteral("0"));
        if (stored) QCOMPARE(Scalar(*second, "select 迟到时间 from 考勤"), QString::number(value.trimmed().toDouble()));
    }

    // A number too large for a double fails before anything is sent; one too small
    // to be a normal double is stored as 0.
    void numberClassOverflowAndUnderflow_data() { AddEngineRows(true); }
    void numberClassOverflowAndUnderflow()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        const QString insert = QStringLiteral("insert into 资源 values(?,?,?,?,?,?,?)");
        const auto resource = [](const QString& number, const QString& amount) {
            return StatementParams{NumberParam(number), TextParam("否"), TextParam(""),   TextParam(""),
                                   NumberParam(amount), TextParam(""),   NumberParam("0")};
        };
        const QString tooLarge(310, u'9');
        const QString tooSmall = QStringLiteral("0.") + QString(400, u'0') + u'1';
        MessageRecorder boxes;
        QVERIFY(!db.Connection().Execute(insert, resource("1", tooLarge), 1));
        QVERIFY(!db.Connection().Execute(insert, resource(tooLarge, "1"), 1));
        QCOMPARE(boxes.Texts(), QStringList(2, "SQL:" + insert + " 执行异常！"));
        QCOMPARE(db.ClientQuery("select count(*) from 资源"), QStringLiteral("0"));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY(!rs.Open("select count(*) from 资源 where 保险金额<?", {NumberParam(tooLarge)}));
        QCOMPARE(rs.GetRecordCount(), -1);

        QVERIFY(db.Connection().Execute(insert, resource("2", tooSmall), 1));
        QVERIFY(db.Connection().Execute(insert, resource(tooSmall, "3"), 1));
        QCOMPARE(db.ClientQuery("select 员工号, 保险金额 = 0 from 资源 order by 保险金额"),
                 engine == DbEngine::Sqlite ? QStringLiteral("2|1\n0|0") : QStringLiteral("2|t\n0|f"));
        QCOMPARE(boxes.Texts().size(), 2);
    }

    // INTEGER columns take exactly the 32-bit values, on insert and update; NULL passes.
    void integerColumnsHoldThirtyTwoBits_data() { AddEngineRows(true); }
    void integerColumnsHoldThirtyTwoBits()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbConnection& c = db.Connection();
        const QString insert = QStringLiteral("insert into 休假 values(?,?,?,?)");
        const auto leave = [](const QString& number, const QString& days) {
            return StatementParams{NumberParam(number), NumberParam("2024"), NumberParam("1"), NumberParam(days)};
        };
        MessageRecorder boxes;
        for (const char* refused : {"2147483648", "-2147483649", "9223372036854775807", "1e300"})
            QVERIFY2(!c.Execute(insert, leave(refused, "1"), 1), refused);
        QVERIFY(!c.Execute(insert, leave("1", "4294967297"), 1));
        QVERIFY(!c.Execute(insert, leave("1", QStringLiteral("1") + QString(300, u'0')), 1));
        QCOMPARE(boxes.Texts(), QStringList(6, "SQL:" + insert + " 执行异常！"));
        QCOMPARE(db.ClientQuery("select count(*) from 休假"), QStringLiteral("0"));

        QVERIFY(c.Execute(insert, leave("2147483647", "-2147483648"), 1));
        QVERIFY(c.Execute(insert, leave("-2147483648", "2147483647"), 1));
        QVERIFY(db.Exec("insert into 休假 values (7, 2024, 1, NULL)"));
        const QString update = QStringLiteral("update 休假 set 天数=? where 员工号=?");
        QVERIFY(!c.Execute(update, {NumberParam("2147483648"), NumberParam("2147483647")}, 1));
        QVERIFY(!c.Execute(update, {NumberParam("-2147483649"), NumberParam("7")}, 1));
        QVERIFY(
            !c.Execute("update 休假 set 员工号=? where 员工号=?", {NumberParam("4294967297"), NumberParam("7")}, 1));
        QCOMPARE(boxes.Texts().size(), 9);

        CDbRecordset rs;
        rs.SetConnection(&c);
        QVERIFY(rs.Open("select 员工号, 天数 from 休假 where 员工号<>? order by 员工号", {NumberParam("7")}));
        QStringList rows;
        for (; !rs.IsEOF(); rs.MoveNext()) rows << rs.GetFieldText(0) + u'|' + rs.GetFieldText(1);
        QCOMPARE(rows, (QStringList{"-2147483648|2147483647", "2147483647|-2147483648"}));
        QCOMPARE(db.ClientQuery("select count(*) from 休假 where 天数 is null"), QStringLiteral("1"));
    }

    // A database made before the guards gains them in one transaction, or not at
    // all and without a message when that fails.
    void guardsAddedToAnOlderDatabase_data() { AddEngineRows(true); }
    void guardsAddedToAnOlderDatabase()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine, false);
        QUORVAN_REQUIRE_DATABASE(db);
        QStringList tables = CreateTableStatements(engine);
        const QString lastTable = tables.takeLast();
        for (const QString& sql : tables) QVERIFY(db.Exec(sql));
        const QString countGuards = engine == DbEngine::Sqlite
                                        ? QStringLiteral("select count(*) from sqlite_master where type = 'trigger'")
                                        : QStringLiteral("select count(*) from information_schema.triggers");
        MessageRecorder boxes;
        QCOMPARE(AddMissingInt32Guards(db.Connection()), engine == DbEngine::PostgreSql);  // a table is missing
        QCOMPARE(db.ClientQuery(countGuards), QStringLiteral("0"));

        QVERIFY(db.Exec(lastTable));
        QVERIFY(AddMissingInt32Guards(db.Connection()));
        QVERIFY(AddMissingInt32Guards(db.Connection()));  // nothing missing any more
        QVERIFY(boxes.Texts().isEmpty());
        QCOMPARE(db.ClientQuery(countGuards), engine == DbEngine::Sqlite ? QStringLiteral("22") : QStringLiteral("0"));
        QVERIFY(
            !db.Connection().Execute("insert into 职务 values(?,?)", {NumberParam("2147483648"), TextParam("x")}, 1));
        QVERIFY(!db.Connection().Execute("insert into 员工 (员工号, 年龄) values(?,?)",
                                         {NumberParam("1"), NumberParam("-2147483649")}, 1));
        QVERIFY(db.Connection().Execute("insert into 员工 (员工号, 年龄) values(?,?)",
                                        {NumberParam("1"), NumberParam("30")}, 1));
        QCOMPARE(boxes.Texts().size(), 2);
    }

    void moneyAndTextKeptExactly_data() { AddEngineRows(true); }
    void moneyAndTextKeptExactly()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        // A quote, a semicolon, a comment mark and double quotes would each change the statement
        // if the value were pasted into it. Coming back unchanged shows that it travelled as a
        // parameter.
        const QString odd = QStringLiteral("O'Brien; drop table 资源 -- \"x\"");
        QVERIFY(db.Connection().Execute("insert into 资源 values(?,?,?,?,?,?,?)",
                                        {NumberParam("1001"), TextParam(odd), TextParam(" 2026 "), TextParam(""),
                                         NumberParam("4000.90"), TextParam("医疗"), NumberParam(" -0.125 ")},
                                        1));
        auto second = db.OpenSecondConnection();
        CDbRecordset rs;
        rs.SetConnection(second.get());
        QVERIFY(rs.Open("select 使用住房, 使用时间, 保险名称, 保险金额, 医疗金额 from 资源"));
        QCOMPARE(rs.GetRecordCount(), 1);
        QString text;
        QVERIFY(rs.GetValueString(0, text));
        QCOMPARE(text, odd);
        QVERIFY(rs.GetValueString(1, text));
        // Text keeps its outer blanks, whereas the number " -0.125 " in the same insert loses
        // them.
        QCOMPARE(text, QStringLiteral(" 2026 "));
        double money = 0;
        QVERIFY(rs.GetValueDouble(3, money));
        // Exact comparison of doubles is right here: 4000.90 and 4000.9 are read as the same
        // nearest double, and -0.125 is a power of two.
        QCOMPARE(money, 4000.9);
        QVERIFY(rs.GetValueDouble(4, money));
        QCOMPARE(money, -0.125);
        // The cell text always has two decimals for a floating column, which is why the trailing
        // zero returns.
        QCOMPARE(rs.GetFieldText(3), QStringLiteral("4000.90"));
        // A parameter in a condition is compared as a number, not spliced into the text.
        QVERIFY(rs.Open("select count(*) from 资源 where 保险金额=?", {NumberParam("4000.9")}));
        QCOMPARE(rs.GetFieldText(0), QStringLiteral("1"));
        // The whole text must be a number. A valid beginning is not enough, so Open fails and the
        // rest never acts as a condition.
        QVERIFY(!rs.Open("select count(*) from 资源 where 保险金额=?", {NumberParam("4000.9 or 1=1")}));
    }

    void refusedStatementIsReportedOnce_data() { AddEngineRows(true); }
    void refusedStatementIsReportedOnce()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        MessageRecorder boxes;
        QVERIFY(!db.Connection().Execute("insert into 没有这个表 values(?)", {TextParam("x")}, 1));
        QVERIFY(!db.Connection().Execute("delete from 没有这个表", {}, 1));
        QCOMPARE(boxes.Texts(), (QStringList{"SQL:insert into 没有这个表 values(?) 执行异常！",
                                             "SQL:delete from 没有这个表 执行异常！"}));
        // A duplicate of a row identity is refused like any statement, and the first row stays.
        QVERIFY(db.Connection().Execute(kInsertAttendance, Attendance("1001", "2026", "1"), 1));
        QVERIFY(!db.Connection().Execute(kInsertAttendance, Attendance("1001", "2026", "9"), 1));
        QCOMPARE(Scalar(db.Connection(), "select 迟到时间 from 考勤"), QStringLiteral("1"));
    }

    void closedResultSetGivesNeutralResults()
    {
        CDbRecordset rs;
        QVERIFY(!rs.Open("select 1"));  // no connection yet
        MessageRecorder boxes;
        // Starting values other than zero make the difference visible: the numeric getters reset
        // their output to 0 on failure, while GetValueString leaves it as it was.
        int i = 7;
        double d = 7;
        long l = 7;
        QString s = QStringLiteral("kept");
        QCOMPARE(rs.GetRecordCount(), -1);
        QCOMPARE(rs.GetFieldCount(), -1);
        QCOMPARE(rs.GetState(), 0);
        QCOMPARE(rs.GetAbsolutePosition(), -1);
        QVERIFY(!rs.IsOpen());
        // A closed result is not at its end, so a loop that stops only on IsEOF would run forever;
        // callers must check the result of Open first.
        QVERIFY(!rs.IsEOF());
        QVERIFY(!rs.MoveFirst());
        QVERIFY(!rs.MoveNext());
        QVERIFY(!rs.SetAbsolutePosition(1));
        QVERIFY(!rs.GetValueInt(0, i));
        QVERIFY(!rs.GetValueLong(0, l));
        QVERIFY(!rs.GetValueDouble(0, d));
        QCOMPARE(i, 0);
        QCOMPARE(l, 0L);
        QCOMPARE(d, 0.0);
        QCOMPARE(rs.GetFieldType(0), 0);
        QCOMPARE(rs.GetFieldName(0), QString());
        QCOMPARE(rs.GetFieldText(0), QString());
        QVERIFY(!rs.GetValueString(0, s));
        QVERIFY(boxes.Texts().isEmpty());  // by index: quiet
        QVERIFY(!rs.GetValueString("员工号", s));
        // Repeated on purpose: each access by name shows the message again, so the list below
        // holds it twice.
        QVERIFY(!rs.GetValueString("员工号", s));
        QCOMPARE(s, QStringLiteral("kept"));
        QCOMPARE(boxes.Texts(), QStringList(2, "数据库可能已经断开,\r\n请重新连接、然后重试."));
        QCOMPARE(boxes.Requests()[0].caption, QStringLiteral("提示"));
        QCOMPARE(boxes.Requests()[0].icon, MessageIcon::Information);
        rs.Close();
        rs.Close();
    }

    void openRulesAndWalking_data() { AddEngineRows(true); }
    void openRulesAndWalking()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        for (const char* n : {"1001", "1002", "1003"})
            QVERIFY(db.Connection().Execute(kInsertAttendance, Attendance(n), 1));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY(rs.SetCursorLocation(CDbRecordset::adUseClient));
        QVERIFY(!rs.Open(QString()));  // nothing stored yet

        // An empty text is no number, so Open fails. A count of -1 means "not open", in contrast
        // to the 0 of a query that ran and found nothing.
        QVERIFY(!rs.Open("select * from 考勤 where 员工号=?", {NumberParam("")}));
        QCOMPARE(rs.GetRecordCount(), -1);

        QVERIFY(rs.Open("select 员工号 from 考勤 where 员工号>? order by 员工号", {NumberParam("1001")}));
        QCOMPARE(rs.GetRecordCount(), 2);
        // Positions count from 1, and a fresh result stands on its first row, here 1002.
        QCOMPARE(rs.GetAbsolutePosition(), 1);
        QVERIFY(rs.MoveNext());
        QCOMPARE(rs.GetFieldText(0), QStringLiteral("1003"));
        // The step from the last row onto the end still succeeds; only a further step from the end
        // returns false.
        QVERIFY(rs.MoveNext());
        QVERIFY(rs.IsEOF());
        QVERIFY(!rs.MoveNext());
        // Being at the end is not final: a position can be set again without reopening.
        QVERIFY(rs.SetAbsolutePosition(1));
        QCOMPARE(rs.GetFieldText(0), QStringLiteral("1002"));
        QVERIFY(rs.Open(QString()));  // the stored statement with its stored parameters
        QCOMPARE(rs.GetRecordCount(), 2);

        QVERIFY(rs.Open("select 员工号 from 考勤 where 员工号=?", {NumberParam("42")}));
        QVERIFY(rs.IsEOF());
        QCOMPARE(rs.GetRecordCount(), 0);

        QVERIFY(rs.Open("select 员工号 from 考勤"));
        MessageRecorder boxes;
        int out = 5;
        QString text = QStringLiteral("kept");
        // On an open result an unknown column fails without a message, by name as well as by
        // index; the message seen in the closed case belongs to the missing result.
        QVERIFY(!rs.GetValueInt("没有的列", out));
        QCOMPARE(out, 0);
        QVERIFY(!rs.GetValueString(1, text));  // index equal to the column count
        QVERIFY(!rs.GetValueString("没有的列", text));
        QCOMPARE(text, QStringLiteral("kept"));
        QCOMPARE(rs.GetFieldType(5), 0);
        QVERIFY(boxes.Texts().isEmpty());
        QVERIFY(rs.GetValueString("员工号", text));  // names match without regard to case
        QCOMPARE(text, QStringLiteral("1001"));
        QVERIFY(!rs.Open("select * from 没有这个表"));
        // The failed Open also gives up the result that was open before, so old rows cannot be
        // taken for new ones.
        QVERIFY(!rs.IsOpen());
        QVERIFY(boxes.Texts().isEmpty());  // Open fails quietly
    }

    // Native only: over SQLite's ODBC driver a computed column that is NULL in the
    // first row is reported as text (and its later values come as text).
    void cellFormatsByColumnType_data() { AddEngineRows(); }
    void cellFormatsByColumnType()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (1, 2026, 1, NULL)"));
        QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (2, 2026, 1, 180)"));
        QVERIFY(db.Exec("insert into 工资 (员工号, 年, 月, 基本工资) values (3, 2026, 1, 180.5)"));
        QVERIFY(db.Exec("insert into 员工 (员工号, 员工名称) values (2, '  王芳  ')"));
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY(rs.Open("select g.员工号, g.基本工资, e.员工名称, e.年龄, g.基本工资 + 0 as 合计, "
                        "(select sum(天数) from 休假) as 假, count(*) over () as 条 "
                        "from 工资 g left join 员工 e on g.员工号 = e.员工号 order by g.员工号"));
        QCOMPARE(rs.GetFieldType(0), int(adInteger));
        QCOMPARE(rs.GetFieldType(1), int(adDouble));
        QCOMPARE(rs.GetFieldType(2), int(adVarChar));
        QCOMPARE(rs.GetFieldType(4), int(adDouble));  // computed, NULL in the first row
        QCOMPARE(rs.GetFieldType(6), int(adInteger));
        // A computed column that is NULL in every row has a type on PostgreSQL (a sum
        // of integers is an integer) and none on SQLite, where it shows as text.
        const QString noSum = engine == DbEngine::PostgreSql ? QStringLiteral("0") : QString();
        const QStringList expected[] = {
            {"1", "0.00", "", "0", "0.00", noSum, "3"},
            {"2", "180.00", "  王芳  ", "0", "180.00", noSum, "3"},
            {"3", "180.50", "", "0", "180.50", noSum, "3"},
        };
        for (const QStringList& row : expected) {
            QVERIFY(!rs.IsEOF());
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) cells << rs.GetFieldText(i);
            QCOMPARE(cells, row);
            int sum = 9;
            QVERIFY(rs.GetValueInt(5, sum));  // a sum over no rows reads as 0
            QCOMPARE(sum, 0);
            rs.MoveNext();
        }
        QVERIFY(rs.IsEOF());
    }
    // Native only: the same over SQLite's ODBC driver, and psqlODBC gives booleans as text.
    void rowKindsAndTypes_data() { AddEngineRows(); }
    void rowKindsAndTypes()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        const bool pg = engine == DbEngine::PostgreSql;
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());

        // No rows: declared columns keep their types; a computed one has none on SQLite.
        QVERIFY(rs.Open("select 员工号, 员工名称, 年龄 + 1 as n from 员工"));
        QCOMPARE(rs.GetRecordCount(), 0);
        QVERIFY(rs.IsEOF());
        QCOMPARE(ColumnTypes(rs), (QList<int>{adInteger, adVarChar, pg ? adInteger : adEmpty}));
        QCOMPARE(rs.GetFieldText(0), QStringLiteral("0"));  // at the end the reader's default

        // NULL first in every kind: each column takes the kind of its first non-NULL value.
        const QString sql =
            pg ? QStringLiteral("select 1 as k, null::integer as i, null::float8 as r, null::text as t, "
                                "null::bytea as b, null::bigint as w, null::numeric as n, null::boolean as f, "
                                "null::date as d, null::timestamp as s, null::time as c union all "
                                "select 2, 7, 2.5, 'x', '\\x00ff'::bytea, 4294967297, 180.5, true, date '2009-03-05', "
                                "timestamp '2009-03-05 14:07:09', time '14:07:09' order by k")
               : QStringLiteral("select 1 as k, null as i, null as r, null as t, null as b, null as w union all "
                                "select 2, 7, 2.5, 'x', x'00ff', 4294967297 order by k");
        QVERIFY2(rs.Open(sql), qPrintable(db.Connection().LastError()));
        QList<int> types{adInteger, adInteger, adDouble, adVarChar, adVarBinary, adInteger};
        std::vector<QStringList> texts{{"1", "0", "0.00", "", "", "0"}, {"2", "7", "2.50", "x", "[BLOB]", "0"}};
        if (pg) {
            types << adDouble << adBoolean << adDBTimeStamp << adDBTimeStamp << adDBTimeStamp;
            texts[0] << "0.00"
                     << ""
                     << ""
                     << ""
                     << "";
            texts[1] << "180.50"
                     << "TRUE"
                     << "2009-03-05 00:00:00"
                     << "2009-03-05 14:07:09"
                     << "1899-12-30 14:07:09";
        }
        QCOMPARE(ColumnTypes(rs), types);
        QVERIFY(rs.MoveNext());
        QString text;
        QVERIFY(rs.GetValueString(5, text));  // a 64-bit integer: its low 32 bits as text, 0 as an integer
        QCOMPARE(text, QStringLiteral("1"));
        if (pg) {
            QVERIFY(rs.GetValueString(6, text));
            QCOMPARE(text, QStringLiteral("180.50000000"));
        }
        QVERIFY(rs.MoveFirst());
        QCOMPARE(CellTexts(rs), texts);

        // A text larger than a block of rows, between two short ones, comes back whole.
        const QString large = QString(700000, QChar(u'长')) + QStringLiteral("尾");
        for (const auto& [number, name] :
             {std::pair{"1", QStringLiteral("前")}, {"2", large}, {"3", QStringLiteral("后")}})
            QVERIFY(db.Connection().Execute("insert into 员工 (员工号, 员工名称) values (?, ?)",
                                            {NumberParam(number), TextParam(name)}, 1));
        QVERIFY(rs.Open("select 员工名称, 员工号 from 员工 order by 员工号"));
        QStringList names;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QVERIFY(rs.GetValueString(0, text));
            names << text;
        }
        QCOMPARE(names, (QStringList{"前", large, "后"}));
    }

    void nullTextIsEmptyText_data() { AddEngineRows(true); }
    void nullTextIsEmptyText()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        // A picker with no selection gives a null text: it is stored as empty text.
        QVERIFY(db.Connection().Execute("insert into 员工 (员工号, 员工名称, 性别) values (?, ?, ?)",
                                        {NumberParam("1"), TextParam(QString()), TextParam("")}, 1));
        auto second = db.OpenSecondConnection();
        const QString kinds = engine == DbEngine::Sqlite
                                  ? QStringLiteral("select typeof(员工名称) || '/' || typeof(性别) from 员工")
                                  : QStringLiteral("select (员工名称 is null)::text || '/' || length(性别) from 员工");
        QCOMPARE(Scalar(*second, kinds),
                 engine == DbEngine::Sqlite ? QStringLiteral("text/text") : QStringLiteral("false/0"));
        // In a condition it matches the empty text too.
        CDbRecordset rs;
        rs.SetConnection(second.get());
        QVERIFY(rs.Open("select count(*) from 员工 where 员工名称 = ?", {TextParam(QString())}));
        QCOMPARE(rs.GetFieldText(0), QStringLiteral("1"));
    }

    // Question marks inside quotes, quoted names and comments are no parameters.
    // Native only: SQLite's ODBC driver counts the marks inside comments as parameters.
    void marksInsideQuotesAndComments_data() { AddEngineRows(); }
    void marksInsideQuotesAndComments()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        CDbRecordset rs;
        rs.SetConnection(&db.Connection());
        QVERIFY2(
            rs.Open("select 'it''s ?' as \"a?\", ? as b /* ? */, -- ?\n ? as c", {TextParam("x"), NumberParam("2")}),
            qPrintable(db.Connection().LastError()));
        QCOMPARE(rs.GetFieldName(0), QStringLiteral("a?"));
        QCOMPARE(CellTexts(rs), (std::vector<QStringList>{{"it's ?", "x", "2"}}));
        // Too few values for the marks: refused, like any statement.
        MessageRecorder boxes;
        QVERIFY(!db.Connection().Execute("insert into 考勤 (员工号, 年) values (?, ?)", {NumberParam("1")}, 1));
        QCOMPARE(boxes.Texts().size(), 1);
    }

    // PostgreSQL numbers the marks itself: every '?' outside quotes and comments.
    void placeholderNumbering_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("numbered");
        QTest::newRow("plain") << QByteArray("a=? and b=?") << QByteArray("a=$1 and b=$2");
        QTest::newRow("quotes") << QByteArray("'?''?' ?") << QByteArray("'?''?' $1");
        QTest::newRow("escape string") << QByteArray("E'\\'?' ?") << QByteArray("E'\\'?' $1");
        QTest::newRow("plain string keeps backslash") << QByteArray("'\\' ?") << QByteArray("'\\' $1");
        QTest::newRow("quoted name") << QByteArray("\"a?\"\"?\" ?") << QByteArray("\"a?\"\"?\" $1");
        QTest::newRow("dollar quotes") << QByteArray("$q$ ? $q$ ? $$?$$") << QByteArray("$q$ ? $q$ $1 $$?$$");
        QTest::newRow("comments") << QByteArray("/* ? /* ? */ ? */ ? -- ?\n?")
                                  << QByteArray("/* ? /* ? */ ? */ $1 -- ?\n$2");
        QTest::newRow("chinese names") << QByteArray("员工号=? and 年=?") << QByteArray("员工号=$1 and 年=$2");
    }
    void placeholderNumbering()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, numbered);
        QCOMPARE(CPostgresEngine::NumberedPlaceholders(sql), numbered);
    }

    // A statement waits for another program's lock to go instead of failing at once.
    void lockedFileIsAwaited()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        QProcess client;
        // A separate process holds the lock, so the sqlite3 command line program has to be on the
        // path.
        client.start("sqlite3", {db.Catalog() + ".db"});
        QVERIFY(client.waitForStarted());
        // The client takes the exclusive lock, reports it, keeps it for one second and commits.
        // The word "locked" is printed only after the lock has been obtained.
        client.write("begin exclusive;\n.print locked\n.shell sleep 1\ncommit;\n.quit\n");
        client.closeWriteChannel();
        // Without this wait the insert could run before the lock is taken and pass without having
        // waited for anything.
        QVERIFY(client.waitForReadyRead(10000));
        QVERIFY(client.readAll().contains("locked"));
        MessageRecorder boxes;
        // Starts while the client still sleeps, so it succeeds only if the connection keeps trying
        // for about a second.
        QVERIFY(db.Connection().Execute(kInsertAttendance, Attendance("1001"), 1));
        QVERIFY(boxes.Texts().isEmpty());
        QVERIFY(client.waitForFinished(10000));
    }
};

// No graphical application is created, so the tests run without a display. The generated moc file
// is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDataAccess)
#include "test_data_access.moc"
