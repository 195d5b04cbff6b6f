#pragma once
#include <QString>

#include <functional>

class CDbConnection;

// Every file dialog of the program goes through one presenter, as the message
// boxes do: the default shows the toolkit's dialog, tests install one that
// answers. The answer is the chosen file, empty when the dialog was cancelled.
struct FileDialogRequest
{
    enum class Mode { Save, Open };
    Mode mode = Mode::Open;
    QString caption;
    QString directory;
    QString fileName;  // the suggested name of a save dialog
    QString filter;    // ";;" between the filters
};
using FileDialogPresenter = std::function<QString(const FileDialogRequest&)>;

// Installs a presenter and returns the one it replaces; an empty one restores the default.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);
QString PresentFileDialog(const FileDialogRequest& request);

// 系统维护 → 备份数据库…: a checked backup of the database into a file the
// operator picks.
void BackupDatabaseCommand(CDbConnection& connection);
// 系统维护 → 恢复数据库…: replaces all data by a backup the operator picks,
// after a safety copy of the current data; the operator stays logged in.
void RestoreDatabaseCommand(CDbConnection& connection);
