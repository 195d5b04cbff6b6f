#pragma once
#include "controls/UiHelper.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The first-run setup of a working folder without SysSet.ini: a new embedded
// database (empty, or with the demo rows) with its first operator, or a
// PostgreSQL server whose database is already set up. "确定" does the work and
// closes the dialog only when the folder holds its settings; "取消" leaves
// everything as it was, without making the folder. The folder is the current
// directory afterwards.
class CSetupDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Choice { EmptyDatabase, DemoDatabase, Server };

    explicit CSetupDlg(QString folder, QWidget* parent = nullptr);

    // IDOK when the folder was set up, IDCANCEL otherwise.
    int DoModal();

    QString Folder() const { return m_folder; }

    // The controls, for whoever fills them in.
    QRadioButton* ChoiceButton(Choice choice) const;
    QLineEdit* OperatorNameEdit() const { return m_operatorName; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* PasswordAgainEdit() const { return m_passwordAgain; }
    QLineEdit* HostEdit() const { return m_host; }
    QLineEdit* PortEdit() const { return m_port; }
    QLineEdit* DatabaseEdit() const { return m_database; }
    QLineEdit* UserNameEdit() const { return m_userName; }
    QLineEdit* ServerPasswordEdit() const { return m_serverPassword; }
    QGroupBox* OperatorGroup() const { return m_operatorGroup; }
    QGroupBox* ServerGroup() const { return m_serverGroup; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void OnOK();

private:
    Choice CurrentChoice() const;
    void OnChoiceChanged();
    // The messages of the input checks, joined; empty when all is filled in.
    QString CheckInput() const;
    bool SetUpEmbedded(bool demo);
    bool SetUpServer();
    // Makes the folder and enters it; made lists what was made, for undoing.
    bool EnterFolder(QStringList& made);
    void LeaveFolder(const QStringList& made);

    QString m_folder;
    QString m_previousDirectory;
    CUiHelper m_ui;
    QRadioButton* m_empty = nullptr;
    QRadioButton* m_demo = nullptr;
    QRadioButton* m_server = nullptr;
    QGroupBox* m_operatorGroup = nullptr;
    QLineEdit* m_operatorName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_passwordAgain = nullptr;
    QGroupBox* m_serverGroup = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_serverPassword = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
