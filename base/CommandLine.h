#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The options of quorvan and quorvan-admin, read before any toolkit object exists.
//   --user         work in the per-user folder
//   --workdir DIR  work in DIR (wins over --user)
//   --version, --help
// Every other argument that starts with "--" is refused; single-dash ones (the
// toolkit's own, -platform ...) and plain words are passed on.

// What the per-user folder is made of.
struct UserEnvironment
{
    QString xdgDataHome;       // $XDG_DATA_HOME
    QString home;              // the home folder
    QString currentDirectory;  // against which --workdir is made absolute
};
UserEnvironment CurrentUserEnvironment();

// $XDG_DATA_HOME/quorvan when that is an absolute path, else
// <home>/.local/share/quorvan.
QString UserWorkFolder(const UserEnvironment& environment);

enum class CommandLineAction { Start, PrintVersion, PrintHelp, Refuse };

struct CommandLine
{
    CommandLineAction action = CommandLineAction::Start;
    QString error;       // why it was refused, as in "--workdir needs a folder"
    QString workFolder;  // absolute; empty: the current directory, as the program always worked
    QStringList rest;    // the arguments passed on, in their order
};

// The program takes its options anywhere; the tool only before its command,
// whose words all go to rest.
enum class OptionPlace { Anywhere, BeforeCommand };

CommandLine ParseCommandLine(const QStringList& arguments, OptionPlace place, const UserEnvironment& environment);

// The exit code that ends the process at once (after printing the version, the
// usage on stdout, or the refusal and the usage on stderr); none for Start.
std::optional<int> AnswerCommandLine(const CommandLine& line, const QString& program, const QString& usage);

// The usage text of quorvan.
QString ProgramUsage();

// The start of quorvan: reads argv; for --version, --help or a refused option it
// prints and gives the exit code. Otherwise it leaves in argv only what the
// toolkit should see and sets workFolder.
std::optional<int> TakeProgramOptions(int& argc, char** argv, QString& workFolder);
