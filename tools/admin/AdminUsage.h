#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// The commands of quorvan-admin, one row each: the help text, the manual page
// and the bash completion are all made from this table, so that they cannot
// drift apart. A command without a row is refused as wrong usage.
//
// Synopsis words: a literal is typed as it stands; a|b is one of the two; an
// upper-case word (FILE, SETTINGS, LIST, NAME ...) is a value; [--x] is an
// option of the command. FILE and SETTINGS are paths, LIST a lookup list.

struct AdminOption
{
    const char* name;  // "--skip-bad"
    const char* help;  // one line for the help and the manual
};

struct AdminUsage
{
    std::vector<const char*> synopses;  // after "quorvan-admin "; all start with the command word
    const char* summary;                // the help's lines beside or below the synopses, '\n' between
    std::vector<AdminOption> options;   // the command's own options
    const char* manual;                 // the manual's paragraph: plain text, blank line between paragraphs
};

const std::vector<AdminUsage>& AdminUsages();

// The row whose synopses start with the word; null when there is none.
const AdminUsage* FindAdminUsage(const QString& commandWord);

// The arguments of a command (its word first) with each FILE and SETTINGS
// made absolute against folder, the shell's current directory: the tool then
// changes into the working folder. Arguments that fit no synopsis stay as typed.
QStringList WithAbsolutePaths(const QStringList& arguments, const QString& folder);

// The text of --help and help.
QString AdminHelpText();

// The manual page quorvan-admin(1), in roff.
QString AdminManualPage();

// The bash completion of quorvan-admin: the commands, their words and options,
// the lookup lists and file names.
QString AdminBashCompletion();
