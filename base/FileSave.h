#pragma once
#include <QString>

#include <functional>

class QIODevice;

// Writes the file through a temporary one beside it that replaces it only when
// everything was written: a failure leaves no partial file and an existing one
// as it was. False with the system's reason when it failed.
bool SaveFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write, QString& reason);
