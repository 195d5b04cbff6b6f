#include "app/CommandLine.h"
#include "app/PasswordHash.h"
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
