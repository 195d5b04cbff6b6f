#include "base/PasswordHash.h"
#include "tools/admin/AdminCommands.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    KeepSecretsOutOfCoreDumps();
    QCoreApplication app(argc, argv);
    return RunAdminCommand(app.arguments().mid(1));
}
