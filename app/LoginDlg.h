#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"
#include "data/DbRecordset.h"
#include "controls/ControlIds.h"

#include <memory>

class CDbConnection;
class CLoginThrottle;

// The login (template 130): an operator name and password checked against the
// operator table. DoModal gives IDOK once they were accepted and IDCANCEL when
// the operator gave up; a refused attempt leaves the dialog open. A name that
// failed too often must wait (CLoginThrottle, by default one on the connection)
// before it is checked again; a fault of the database is shown as such and
// does not count as a failure.
class CLoginDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    static constexpr int kUserNameEdit = IDC_LOGIN_NAME;
    static constexpr int kPasswordEdit = IDC_LOGIN_PASSWORD;

    explicit CLoginDlg(CDbConnection* connection, QWidget* parent = nullptr, CLoginThrottle* throttle = nullptr);
    ~CLoginDlg() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // Focus and selection for typing the name anew.
    void SelectUserName();

    CDbConnection* m_pConnection;
    std::unique_ptr<CLoginThrottle> m_ownThrottle;
    CLoginThrottle& m_throttle;
    CDbRecordset m_recordset;
    CUiHelper m_ui;
};
