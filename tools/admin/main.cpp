#include "base/PasswordHash.h"
#include "tools/admin/AdminCommands.h"

#include "tools/admin/ProfileCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char* argv[])
{
    KeepSecretsOutOfCoreDumps();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Painting a PDF needs the fonts of a GUI application; no display is needed for it.
    std::unique_ptr<QCoreApplication> app;
    if (PaintsDocuments(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return RunAdminCommand(app->arguments().mid(1));
}
