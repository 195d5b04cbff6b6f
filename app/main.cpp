#include "base/CommandLine.h"
#include "base/PasswordHash.h"
#include "app/QuorvanApp.h"

int main(int argc, char** argv)
{
    KeepSecretsOutOfCoreDumps();
    // Before any toolkit object: --version and --help need no display.
    QString workFolder;
    if (const auto exitCode = TakeProgramOptions(argc, argv, workFolder)) return *exitCode;
    CQuorvanApp app(argc, argv, workFolder);
    return app.Run();
}
