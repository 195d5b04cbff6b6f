#include "controls/ListView.h"
#include "data/DbRecordset.h"
#include "controls/ListFill.h"
#include "screens/records/EmployeeDlg.h"
#include "tests/support/ScreenDriver.h"

#include <QTest>

namespace {

// Texts that a UTF-16 path or a BOM-eating decoder alters, and one of 10,000 characters.
// Through ODBC the two with a leading byte-order mark are left out: Qt's driver
// reads UTF-16 with byte-order detection, so U+FEFF is lost and U+FFFE swaps the text.
QStringList OddTexts()
{
    QString long10k;
    // The product is taken first, then the remainder: i = 2857 gives 19999 and i = 2858 gives 6.
    // The characters therefore stay within U+4E00 to U+9C1F, clear of surrogates, and no two of
    // the 10,000 are equal.
    for (int i = 0; i < 10000; ++i) long10k += QChar(char16_t(0x4E00 + i * 7 % 20000));
    QStringList texts{QStringLiteral("\uFEFF张三"), QStringLiteral("\uFFFE张三"), QStringLiteral("李😀四🎉"), long10k};
    // Relies on the two texts with a leading mark standing first in the list.
    if (TestDatabase::RouteOfCurrentRow() == TestDatabase::Route::Odbc) texts.remove(0, 2);
    return texts;
}

// The stored bytes of 员工名称 of one employee, in hexadecimal, read by the database itself.
QByteArray StoredHex(const TestDatabase& db, int number)
{
    const QString sql =
        db.Engine() == DbEngine::Sqlite
            ? QStringLiteral("select lower(hex(员工名称)) from 员工 where 员工号=%1")
            : QStringLiteral("select encode(convert_to(员工名称, 'UTF8'), 'hex') from 员工 where 员工号=%1");
    const auto rows = Stored(db, sql.arg(number));
    return rows.size() == 1 ? rows[0].value(0).toLatin1() : QByteArray("<none>");
}

// 员工名称 of each employee by number, as GetValueString, GetFieldText and a list give it.
struct ReadBack
{
    QStringList values, cells, listed;
};

ReadBack ReadNames(CDbConnection& connection)
{
    ReadBack out;
    CDbRecordset rs;
    rs.SetConnection(&connection);
    const QString sql = QStringLiteral("select 员工号, 员工名称 from 员工 order by 员工号");
    // A failed query leaves the three lists empty, which the callers see as a mismatch with their
    // expected names.
    if (!rs.Open(sql)) return out;
    for (QString text; !rs.IsEOF(); rs.MoveNext()) {
        rs.GetValueString(1, text);
        out.values << text;
        out.cells << rs.GetFieldText(1);
    }
    CListView list;
    FillListView(rs, list, sql);
    for (int r = 0; r < list.RowCount(); ++r) out.listed << list.ItemText(r, 1);
    return out;
}

}  // namespace

class TestExactText : public QObject
{
    Q_OBJECT
private slots:
    void storedByExecute_data() { AddEngineRows(true); }
    void storedByExecute()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        const QStringList texts = OddTexts();
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY(db.Connection().Execute("insert into 员工 (员工号, 员工名称) values (?, ?)",
                                            {NumberParam(QString::number(i + 1)), TextParam(texts[i])}, 1));
        for (int i = 0; i < texts.size(); ++i) QCOMPARE(StoredHex(db, i + 1), texts[i].toUtf8().toHex());
        // Reading over another connection shows that the names do not depend on the state of the
        // one that wrote them.
        auto second = db.OpenSecondConnection();
        QVERIFY(second);
        const ReadBack back = ReadNames(*second);
        QCOMPARE(back.values, texts);
        QCOMPARE(back.cells, texts);
        QCOMPARE(back.listed, texts);
    }

    void writtenAsLiterals_data() { AddEngineRows(); }
    void writtenAsLiterals()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        const QString chr = engine == DbEngine::Sqlite ? QStringLiteral("char") : QStringLiteral("chr");
        QVERIFY(db.Exec(QStringLiteral("insert into 员工 (员工号, 员工名称) values (1, %1(65279) || '张三'), "
                                       "(2, %1(65534) || '张三'), (3, '李😀四🎉')")
                            .arg(chr)));
        const ReadBack back = ReadNames(db.Connection());
        const QStringList expected = OddTexts().mid(0, 3);
        QCOMPARE(back.values, expected);
        QCOMPARE(back.listed, expected);
    }

    // Bytes that are not UTF-8 (stored by another program) list with U+FFFD; the row stays, the bytes too.
    void invalidUtf8()
    {
        TestDatabase db(DbEngine::Sqlite);
        QUORVAN_REQUIRE_DATABASE(db);
        // FF never occurs in UTF-8, and C3 opens a two-byte sequence that has no second byte here.
        // Each becomes one U+FFFD, while 41 and 42 stay A and B.
        QVERIFY(db.Exec("insert into 员工 (员工号, 员工名称) values (1, cast(x'41ff42c3' as text)), (2, '乙')"));
        const ReadBack back = ReadNames(db.Connection());
        QCOMPARE(back.listed, (QStringList{QStringLiteral("A\uFFFDB\uFFFD"), QStringLiteral("乙")}));
        QCOMPARE(StoredHex(db, 1), QByteArray("41ff42c3"));
    }

    void typedIntoTheEmployeeScreen_data() { AddEngineRows(true); }
    void typedIntoTheEmployeeScreen()
    {
        QFETCH(DbEngine, engine);
        TestDatabase db(engine);
        QUORVAN_REQUIRE_DATABASE(db);
        QVERIFY(SeedStaff(db));
        auto dlg = OpenScreen<CEmployeeDlg>(db.Connection());
        MessageRecorder boxes;
        const QStringList texts = OddTexts();
        for (int i = 0; i < texts.size(); ++i) {
            Type(*dlg, 1006, QString::number(2001 + i));
            Type(*dlg, 1007, texts[i]);
            Type(*dlg, 1037, "30");
            // The answer is queued before the press, because the confirmation is asked while Press
            // runs.
            boxes.QueueAnswer(IDYES);
            Press(*dlg, 1003);
        }
        QCOMPARE(boxes.Texts(), QStringList(texts.size(), "你确认要登录这条数据吗？"));
        QStringList listed;
        const CListView* list = ListOf(*dlg);
        // Typed employees have numbers from 2001 on, so the limit of 2000 keeps seeded staff with
        // lower numbers out of the comparison.
        for (int r = 0; r < list->RowCount(); ++r)
            if (list->ItemText(r, 0).toInt() > 2000) listed << list->ItemText(r, 1);
        QCOMPARE(listed, texts);
        for (int i = 0; i < texts.size(); ++i) QCOMPARE(StoredHex(db, 2001 + i), texts[i].toUtf8().toHex());
    }
};

QTEST_MAIN(TestExactText)
#include "test_exact_text.moc"
