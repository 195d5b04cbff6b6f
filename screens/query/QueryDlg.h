#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "domain/query/QueryBuilder.h"
#include "controls/ControlIds.h"

#include <QString>
#include <QStringList>

#include <vector>

class CDbConnection;
class CListView;
class CMultiColumnCombo;

// A picker that filters: "全部" (an empty key, filtering nothing) first and
// selected, then the entries of the picker statement.
void FillFilterPicker(CDbRecordset& recordset, CMultiColumnCombo& picker, const QString& statement);

// The common flow of the read-only query screens: filter entries and pickers at
// the top, "查询(&A)" lists the rows of the join that satisfy every filled filter,
// "打印(&P)" writes the list into the screen's workbook.
class CQueryDlg : public CTemplateDialog
{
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

protected:
    bool OnInitDialog() override;
    virtual void ClearInput();
    virtual void ReadInput();
    virtual void RunQuery();
    virtual void OnQuery();
    virtual void OnPrint();

    CListView& List() const;
    void SetUpPicker(int id, const QString& query);
    // A change committed elsewhere to a table of the join runs the last query again.
    void OnCommitted(const QStringList& tables);

    QueryScreen m_screen;
    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
    std::vector<QString> m_fields;
    QString m_strSql;
    bool m_bQueried = false;
};
