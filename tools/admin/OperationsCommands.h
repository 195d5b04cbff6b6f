#pragma once
#include <QStringList>

#include <optional>

struct SetupLog;

// quorvan-admin backup FILE, restore [--yes] FILE and migrate --to SETTINGS:
// the exit code, or none when the arguments are not one of these commands.
std::optional<int> RunOperationsCommand(const QStringList& arguments, SetupLog& log);
