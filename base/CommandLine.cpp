#include "base/CommandLine.h"

#include "base/AppGlobals.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

UserEnvironment CurrentUserEnvironment()
{
    UserEnvironment environment;
    environment.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    environment.home = qEnvironmentVariable("HOME");
    if (environment.home.isEmpty()) {
        if (const passwd* entry = getpwuid(getuid())) environment.home = QFile::decodeName(entry->pw_dir);
    }
    environment.currentDirectory = QDir::currentPath();
    return environment;
}

QString UserWorkFolder(const UserEnvironment& environment)
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    const QString base = QDir::isAbsolutePath(environment.xdgDataHome)
                             ? environment.xdgDataHome
                             : environment.home + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/quorvan"));
}

CommandLine ParseCommandLine(const QStringList& arguments, OptionPlace place, const UserEnvironment& environment)
{
    CommandLine line;
    bool user = false;
    QString workdir;
    const auto refuse = [&line](const QString& error) {
        line.action = CommandLineAction::Refuse;
        line.error = error;
        line.rest.clear();
        return line;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            if (place == OptionPlace::BeforeCommand && !arg.startsWith(u'-')) {
                line.rest = arguments.mid(i);
                break;
            }
            line.rest << arg;
            continue;
        }
        if (arg == QLatin1String("--user")) {
            user = true;
        } else if (arg == QLatin1String("--workdir")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                return refuse(QStringLiteral("--workdir needs a folder"));
            workdir = arguments[++i];
        } else if (arg.startsWith(QLatin1String("--workdir="))) {
            workdir = arg.mid(10);
            if (workdir.isEmpty()) return refuse(QStringLiteral("--workdir needs a folder"));
        } else if (arg == QLatin1String("--version")) {
            if (line.action == CommandLineAction::Start) line.action = CommandLineAction::PrintVersion;
        } else if (arg == QLatin1String("--help")) {
            line.action = CommandLineAction::PrintHelp;
        } else {
            return refuse(QStringLiteral("unknown option ") + arg);
        }
    }
    if (!workdir.isEmpty())
        line.workFolder = QDir::cleanPath(QDir(environment.currentDirectory).absoluteFilePath(workdir));
    else if (user)
        line.workFolder = UserWorkFolder(environment);
    return line;
}

std::optional<int> AnswerCommandLine(const CommandLine& line, const QString& program, const QString& usage)
{
    switch (line.action) {
    case CommandLineAction::Start: return std::nullopt;
    case CommandLineAction::PrintVersion:
        Print(stdout, program + u' ' + QString::fromUtf8(g_strAppVersion).trimmed() + u'\n');
        return 0;
    case CommandLineAction::PrintHelp: Print(stdout, usage); return 0;
    case CommandLineAction::Refuse:
        Print(stderr, program + QStringLiteral(": ") + line.error + u'\n' + usage);
        return 2;
    }
    return 2;
}

QString ProgramUsage()
{
    return QStringLiteral("Usage: quorvan [--user | --workdir DIR]\n"
                          "  --user         work in the per-user folder $XDG_DATA_HOME/quorvan\n"
                          "                 (default ~/.local/share/quorvan); the first run shows a setup dialog\n"
                          "  --workdir DIR  work in DIR the same way\n"
                          "  --version      print the version and end\n"
                          "  --help         print this help and end\n"
                          "Without options: settings, database and pictures in the current directory.\n");
}

std::optional<int> TakeProgramOptions(int& argc, char** argv, QString& workFolder)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(arguments, OptionPlace::Anywhere, CurrentUserEnvironment());
    if (const auto exitCode = AnswerCommandLine(line, QStringLiteral("quorvan"), ProgramUsage())) return exitCode;

    // rest is argv without the options, in order: keep what matches it.
    int kept = 1;
    qsizetype next = 0;
    for (int i = 1; i < argc; ++i) {
        if (next < line.rest.size() && QString::fromLocal8Bit(argv[i]) == line.rest[next]) {
            argv[kept++] = argv[i];
            ++next;
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    workFolder = line.workFolder;
    return std::nullopt;
}
