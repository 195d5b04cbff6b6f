#pragma once
#include "app/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "res/ControlIds.h"

class CDbConnection;

// The login (template 130): an operator name and password checked against the
// operator table. DoModal gives IDOK once they were accepted and IDCANCEL when
// the operator gave up; a refused attempt leaves the dialog open.
class CLoginDlg : public CTemplateDialog {
    Q_OBJECT
public:
    static constexpr int kUserNameEdit = IDC_LOGIN_NAME;
    static constexpr int kPasswordEdit = IDC_LOGIN_PASSWORD;

    explicit CLoginDlg(CDbConnection* connection, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDbConnection* m_pConnection;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
};
