#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

class CListView;

// "打印(&P)" of the query screens: copies the template printmod/<file> of the
// data folder afresh to print/<file> (beside a ready-to-run program, or in the
// working folder: WorkFolder.h), writes the list from B3 on with a thin border
// around every cell, saves it, tells the operator where it is and opens the
// print folder.
void ExportListToWorkbook(const CListView& list, const QString& workbookFile, int columnCount);

// The same with the rows given as texts, under programFolder (the folder that
// holds printmod/ and print/). True when the workbook was written.
bool ExportRowsToWorkbook(const std::vector<QStringList>& rows, const QString& workbookFile, int columnCount,
                          const QString& programFolder);

// Opens the output folder after an export (QDesktopServices::openUrl by default;
// nothing at all when QUORVAN_NO_OPEN_FOLDER=1). Returns the opener it replaces;
// an empty one restores the default.
using FolderOpener = std::function<void(const QUrl&)>;
FolderOpener SetFolderOpener(FolderOpener opener);
