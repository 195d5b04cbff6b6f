#pragma once
#include "controls/UiHelper.h"
#include "controls/TemplateDialog.h"

#include <QString>

class CDbConnection;
class CTableImport;

// The menu items "导入员工信息..." and "导入考勤信息..." (table 员工 or 考勤): the
// file chosen in a file box titled like the item, read and checked under a busy
// cursor, then the preview, from which the rows are stored.
void RunImportScreen(const QString& table, CDbConnection* connection);

// "导入预览": every data row of the checked file with its line, its values as
// they would be stored and its verdict. "导入(&I)" stores them all and is there
// only when no row is bad; "仅导入正确行(&G)" stores the good rows when there are
// good and bad ones. Both ask first.
class CImportDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    CImportDlg(CTableImport& import, const QString& fileName, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;  // 导入(&I)
    void OnImportGood();

private:
    void Store();

    CTableImport& m_import;
    QString m_strFileName;
    CUiHelper m_ui;
};
