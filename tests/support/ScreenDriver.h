#pragma once
// Drives a screen by control ids, as an operator would: types into entries,
// picks picker entries, clicks list rows and buttons.
#include "controls/ListView.h"
#include "controls/MultiColumnCombo.h"
#include "controls/TemplateDialog.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

// Opens the screen on the connection (OnInitDialog runs on the first show).
template <class Screen>
std::unique_ptr<Screen> OpenScreen(CDbConnection& connection)
{
    auto screen = std::make_unique<Screen>(&connection);
    screen->show();
    QTest::qWait(0);
    return screen;
}

inline QLineEdit* Edit(const CTemplateDialog& d, int id)
{
    auto* edit = d.Control<QLineEdit>(id);
    if (!edit) qFatal("no edit box %d", id);
    return edit;
}

inline void Type(const CTemplateDialog& d, int id, const QString& text) { Edit(d, id)->setText(text); }
inline QString TextOf(const CTemplateDialog& d, int id)
{
    if (auto* label = d.Control<QLabel>(id)) return label->text();
    return Edit(d, id)->text();
}

inline CMultiColumnCombo* Combo(const CTemplateDialog& d, int id)
{
    auto* combo = d.Control<CMultiColumnCombo>(id);
    if (!combo) qFatal("no picker %d", id);
    return combo;
}

// Picks the entry with this key as the operator would (with the selection-change signal).
inline bool Pick(const CTemplateDialog& d, int id, const QString& key)
{
    CMultiColumnCombo* combo = Combo(d, id);
    const int row = combo->FindRow(key, 0, 0);
    if (row < 0) return false;
    combo->setCurrentIndex(row);
    emit combo->activated(row);
    return true;
}

// The key of the picker's selection; a null string when none.
inline QString Picked(const CTemplateDialog& d, int id) { return Combo(d, id)->GetColumnText(0); }

inline CListView* ListOf(const CTemplateDialog& d, int id = 1013)
{
    auto* list = d.Control<CListView>(id);
    if (!list) qFatal("no list %d", id);
    return list;
}

inline std::vector<QStringList> Rows(const CTemplateDialog& d, int listId = 1013)
{
    const CListView* list = ListOf(d, listId);
    std::vector<QStringList> rows;
    for (int r = 0; r < list->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < list->ColumnCount(); ++c) row << list->ItemText(r, c);
        rows.push_back(row);
    }
    return rows;
}

// A mouse click on a list row; -1 clicks below the last row.
inline void ClickRow(const CTemplateDialog& d, int row, int listId = 1013)
{
    CListView* list = ListOf(d, listId);
    QPoint at;
    if (row >= 0) {
        list->scrollTo(list->model()->index(row, 0));
        at = list->visualRect(list->model()->index(row, 0)).center();
    } else {
        at = QPoint(5, list->viewport()->height() - 3);
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

inline void Press(const CTemplateDialog& d, int id)
{
    auto* button = d.Control<QPushButton>(id);
    if (!button) qFatal("no button %d", id);
    button->click();
}

// What another connection sees: every row of the statement as texts.
inline std::vector<QStringList> Stored(const TestDatabase& db, const QString& sql)
{
    std::vector<QStringList> rows;
    auto c = db.OpenSecondConnection();
    if (!c) return rows;
    CDbRecordset rs;
    rs.SetConnection(c.get());
    if (!rs.Open(sql)) return {{QStringLiteral("<not open>")}};
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs.GetFieldCount(); ++i) row << rs.GetFieldText(i);
        rows.push_back(row);
    }
    return rows;
}

// Lookup rows and three employees, the fixture every record screen starts from.
inline bool SeedStaff(TestDatabase& db)
{
    const char* statements[] = {
        "insert into 部门 values (1, '人事部'), (2, '技术部'), (3, '后勤部')",
        "insert into 人员状态 values (1, '在职'), (2, '试用')",
        "insert into 职务 values (1, '经理'), (2, '职员')",
        "insert into 员工 values (1001, '张三', '男', 30, '本科', '北京大学', '在职', '人事部', '职员', '人事部', "
        "'经理')",
        "insert into 员工 values (1002, '李四', '女', 28, '硕士', '复旦大学', '试用', '技术部', '职员', '技术部', "
        "'职员')",
        "insert into 员工 values (1003, '王五', '男', 35, '大专', '某某学院', '在职', '技术部', '经理', '技术部', "
        "'经理')",
    };
    for (const char* sql : statements)
        if (!db.Exec(QString::fromUtf8(sql))) return false;
    return true;
}

using Rows_t = std::vector<QStringList>;
