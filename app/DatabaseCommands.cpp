#include "app/DatabaseCommands.h"

#include "controls/UiHelper.h"
#include "controls/WindowMemory.h"
#include "data/DbConnection.h"
#include "domain/operations/DatabaseOps.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <optional>

namespace {

// Backups and restores share their folder.
const QString kBackupFolderKind = QStringLiteral("backup");

QString ShowFileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.directory, request.filter);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        dialog.setDefaultSuffix(kBackupSuffix.mid(1));
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

FileDialogPresenter& CurrentPresenter()
{
    // A static inside the function is built on first use, so the presenter is ready whatever the
    // order in which other statics are initialised.
    static FileDialogPresenter presenter = ShowFileDialog;
    return presenter;
}

// The wait cursor while the database is copied.
class CBusyCursor
{
public:
    CBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CBusyCursor() { QApplication::restoreOverrideCursor(); }
    // Override cursors form a stack: a copy would pop a second time for a single push.
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;
};

QString BackupFailure(const BackupResult& r)
{
    // Two statuses have a fixed text here; any other shows the reason that came with the result.
    switch (r.status) {
    case BackupResult::NoDatabase: return QStringLiteral("数据库中没有本系统的数据表");
    case BackupResult::Newer: return QStringLiteral("数据库的版本（%1）高于本程序支持的版本").arg(r.schemaVersion);
    default: return r.reason;
    }
}

}  // namespace

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter)
{
    FileDialogPresenter previous = std::move(CurrentPresenter());
    // The old presenter has just been moved out, so the slot is filled in either case and can be
    // called again at once.
    CurrentPresenter() = presenter ? std::move(presenter) : FileDialogPresenter(ShowFileDialog);
    return previous;
}

QString PresentFileDialog(const FileDialogRequest& request) { return CurrentPresenter()(request); }

void BackupDatabaseCommand(CDbConnection& connection)
{
    const CUiHelper ui;
    const QString file = PresentFileDialog(
        {FileDialogRequest::Mode::Save, QStringLiteral("备份数据库"), WindowMemory::StartFolder(kBackupFolderKind),
         QFileInfo(DefaultBackupPath(connection)).fileName(), QStringLiteral("备份文件 (*.qbak)")});
    if (file.isEmpty()) return;
    WindowMemory::RememberFileFolder(kBackupFolderKind, file);
    BackupResult result;
    {
        const CBusyCursor busy;
        result = BackupDatabase(connection, file);
    }
    if (result.status == BackupResult::Written)
        ui.ShowInfo(QStringLiteral("数据库已备份到：\n") + file);
    else
        ui.ShowError(QStringLiteral("备份失败：%1\n未写入备份文件。").arg(BackupFailure(result)));
}

void RestoreDatabaseCommand(CDbConnection& connection)
{
    const CUiHelper ui;
    const QString file = PresentFileDialog({FileDialogRequest::Mode::Open, QStringLiteral("恢复数据库"),
                                            WindowMemory::StartFolder(kBackupFolderKind), QString(),
                                            QStringLiteral("备份文件 (*.qbak);;所有文件 (*)")});
    if (file.isEmpty()) return;
    WindowMemory::RememberFileFolder(kBackupFolderKind, file);
    std::optional<CBusyCursor> busy(std::in_place);
    CRestore restore(connection, file);
    busy.reset();
    if (!restore.Verified()) {
        ui.ShowError(ScreenRestoreMessage(restore.Status()));
        return;
    }
    const QString question =
        QStringLiteral("将用%1的备份（%2名员工）替换数据库中的全部数据，当前数据先另存为%3。\n你确认要恢复吗？")
            .arg(restore.Header().created)
            .arg(restore.Employees())
            .arg(restore.SafetyCopyPath());
    if (ui.AskYesNo(question) != IDYES) return;
    busy.emplace();
    const bool restored = restore.Run();
    busy.reset();
    if (restored)
        ui.ShowInfo(QStringLiteral("数据库已恢复。"));
    else
        ui.ShowError(ScreenRestoreMessage(restore.Status()));
}
