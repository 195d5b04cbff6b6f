#pragma once
#include "app/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"

class CDbConnection;

// The login (template 130): an operator name and password checked against the
// operator table. DoModal gives IDOK once they were accepted and IDCANCEL when
// the operator gave up; a refused attempt leaves the dialog open.
class CLoginDlg : public CTemplateDialog {
    Q_OBJECT
public:
    static constexpr int kUserNameEdit = 1000;
    static constexpr int kPasswordEdit = 1001;

    explicit CLoginDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
};
