#pragma once
// What the screens remember for the operator between runs: each screen's size
// and place, the widths of list columns the operator set, and the last folder
// of each kind of file dialog. Kept per user in QSettings (INI format) under the
// XDG config folder, as quorvan/screens.ini, apart from SysSet.ini. A file that
// cannot be read is ignored: the screens take their defaults, and no box shows.

#include <QRect>
#include <QString>

#include <map>
#include <optional>

class QSettings;

namespace WindowMemory {

// The file's settings; null when the file is damaged (nothing is read or written then).
QSettings* Store();
// Forgets the open store (the tests point the config folder elsewhere).
void Reset();

std::optional<QRect> Geometry(const QString& screen);
void SetGeometry(const QString& screen, const QRect& geometry);

// Column title -> width in pixels, of one list of a screen.
std::map<QString, int> ColumnWidths(const QString& screen, int listId);
void SetColumnWidths(const QString& screen, int listId, const std::map<QString, int>& widths);

// The last folder a file dialog of this kind ("import", "backup", "pdf" ...) was
// used in; empty when none or gone.
QString LastFolder(const QString& kind);
void SetLastFolder(const QString& kind, const QString& folder);

// Where a file dialog of the kind opens: the folder last used for it while it
// exists, else fallback when that exists, else the working folder. Exports fall
// back on the working folder's print/ (ExportFolder).
QString StartFolder(const QString& kind, const QString& fallback = {});
QString ExportFolder();
// Remembers the folder of a file the dialog of that kind chose.
void RememberFileFolder(const QString& kind, const QString& filePath);

// The geometry moved and shrunk (not below minimum) to lie inside available.
QRect ClampedTo(QRect geometry, const QRect& available, const QSize& minimum);

}  // namespace WindowMemory
