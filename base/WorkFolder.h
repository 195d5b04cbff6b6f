#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Where the program finds what it ships and where it works.
//
// Ready to run (build/run): printmod/, the pictures and the spreadsheet plugin
// lie beside the executable. Installed (/usr/bin/quorvan): they lie in
// ../share/quorvan and ../lib/quorvan, which the program never writes.
//
// Without --user or --workdir the program works in the current directory, as it
// always has: ./SysSet.ini, the database there, ./st.jpg and ./bk.jpg, and the
// export's print/ beside a ready-to-run executable (else ./print). With a working
// folder, that folder is the current directory once it exists; the pictures and
// templates come from the data folder and the export writes <folder>/print.

// The executable's folder when it holds printmod/, else <exe dir>/../share/quorvan.
QString DataFolder();
QString DataFolderFor(const QString& programFolder);

// <exe dir>/libquorvan-calc.so when present, else <exe dir>/../lib/quorvan/libquorvan-calc.so.
QString CalcPluginFile();
QString CalcPluginFileFor(const QString& programFolder);

// The working folder of --user or --workdir; empty when the program works in the
// current directory.
void SetWorkFolder(const QString& folder);
QString WorkFolder();

// The path of a picture (st.jpg, bk.jpg) as the program reads it.
QString PicturePath(const QString& name);
// The user guide's HTML file, guide/index.html in the data folder.
QString GuideFile();
// The folder holding the export's templates, and the one it writes print/ into.
QString TemplateFolder();
QString OutputFolder();
QString OutputFolderFor(const QString& programFolder);

// Makes the folder and its missing parents, each one mode 0700. False when it is
// not a folder afterwards; made, when given, lists the folders it made, deepest last.
bool MakePrivateFolder(const QString& path, QStringList* made = nullptr);
// Removes the folders MakePrivateFolder made, when they are empty again.
void RemoveMadeFolders(const QStringList& made);

// Replaces the file with the bytes: written to a new file of mode 0600 beside it,
// synced, then renamed over it. False, and the file untouched, on failure.
bool WritePrivateFile(const QString& path, const QByteArray& bytes);

// Makes the folder's entries (a new or renamed file) durable; false when that failed.
bool SyncFolder(const QString& folder);
