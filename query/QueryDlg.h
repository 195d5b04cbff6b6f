#pragma once
#include "app/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "data/StatementParams.h"
#include "res/ControlIds.h"

#include <QString>
#include <QStringList>

#include <vector>

class CDbConnection;
class CListView;
class CMultiColumnCombo;

// One filter of a query screen: the entry or picker that supplies the text and
// the column it is compared with (for equality unless said otherwise). Several
// columns make one condition of alternatives, "(a=? or b=?)", each taking the same text.
struct QueryFilter {
    int controlId;
    QStringList columns;
    ParamClass paramClass;
    QString comparison = QStringLiteral("=");
};

// A picker that filters: "全部" (an empty key, filtering nothing) first and
// selected, then the entries of the picker statement.
void FillFilterPicker(CDbRecordset& recordset, CMultiColumnCombo& picker, const QString& statement);

// What a query screen consists of, as data.
struct QueryScreen {
    int templateId = 0;
    QString statement;  // the select over the join; the filters add its where clause
    std::vector<QueryFilter> filters;
    bool hasPickers = true;  // the department and personnel-state pickers
    std::vector<int> columnWidths;
    QString workbookFile;
    int columnCount = 0;
};

// The common flow of the read-only query screens: filter entries and pickers at
// the top, "查询(&A)" lists the rows of the join that satisfy every filled filter,
// "打印(&P)" writes the list into the screen's workbook. The list's context menu
// previews, prints or saves as PDF the rows it lists.
class CQueryDlg : public CTemplateDialog {
    Q_OBJECT
public:
    static constexpr int kList = IDC_LIST;
    static constexpr int kQueryButton = IDC_QUERY;
    static constexpr int kPrintButton = IDC_PRINT;
    static constexpr int kDepartmentPicker = IDC_DEPARTMENT;
    static constexpr int kStatePicker = IDC_STATE;

    CQueryDlg(QueryScreen screen, CDbConnection* connection, QWidget* parent = nullptr);

    const QueryScreen& Screen() const { return m_screen; }
    // The filter texts as last read, in filter order.
    const std::vector<QString>& Fields() const { return m_fields; }
    // The last statement run (the picker statements, then each query).
    const QString& Statement() const { return m_strSql; }

    // The screen's statement with one condition per filled field, and its parameters.
    static QString BuildQuery(const QueryScreen& screen, const std::vector<QString>& fields, StatementParams& params);

protected:
    bool OnInitDialog() override;
    virtual void ClearInput();
    virtual void ReadInput();
    virtual void RunQuery();
    virtual void OnQuery();
    virtual void OnPrint();
    // The context menu of the list (right click, also on an empty disabled list, or
    // the Menu key): "预览...", "打印...", "保存为PDF...".
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnListMenu(const QPoint& globalPos);

    CListView& List() const;
    void SetUpPicker(int id, const QString& query);

    QueryScreen m_screen;
    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
    std::vector<QString> m_fields;
    QString m_strSql;
};
