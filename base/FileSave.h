#pragma once
#include <QString>

#include <functional>

class QIODevice;

// Files that hold personal data (exports, payslips, pictures of figures) are
// readable by their owner only: each is made with mode 0600 from its first byte.

// Writes the file through a temporary one beside it (mode 0600) that replaces it
// only when everything was written: a failure leaves no partial file and an
// existing one as it was. False with the system's reason when it failed.
bool SaveFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write, QString& reason);

// Copies a file into a new file of mode 0600; false with the reason when the
// copy cannot be made (the target exists, say), leaving no partial copy.
bool CopyFilePrivately(const QString& from, const QString& to, QString& reason);
