#include "tools/admin/AdminUsage.h"

#include "base/AppGlobals.h"
#include "domain/records/LookupLists.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// The help's description column.
constexpr qsizetype kSummaryColumn = 44;

const char kManualDate[] = "2027-01-03";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString CommandWordOf(const char* synopsis) { return Text(synopsis).section(u' ', 0, 0); }

// A value word of a synopsis: no lower-case letter (FILE, YYYY-MM).
bool IsPlaceholder(const QString& word)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z][A-Z0-9_-]*$"));
    return form.match(word).hasMatch();
}

QStringList PlaceholdersOf(const AdminUsage& usage)
{
    QStringList words;
    for (const char* synopsis : usage.synopses)
        for (QString word : Text(synopsis).split(u' ')) {
            word.remove(u'[').remove(u']');
            if (IsPlaceholder(word) && !words.contains(word)) words << word;
        }
    return words;
}

// ---- roff ----

QString RoffEscape(QString text)
{
    text.replace(u'\\', QStringLiteral("\\e"));
    return text;
}

QString RoffMinus(QString text) { return text.replace(u'-', QStringLiteral("\\-")); }

QString RoffSynopsisWord(const QString& word)
{
    QString inner = word, before, after;
    if (inner.startsWith(u'[')) {
        before = QStringLiteral("[");
        inner.remove(0, 1);
    }
    if (inner.endsWith(u']')) {
        after = QStringLiteral("]");
        inner.chop(1);
    }
    QStringList alternatives;
    for (const QString& part : inner.split(u'|'))
        alternatives
            << (IsPlaceholder(part) ? QStringLiteral("\\fI%1\\fR") : QStringLiteral("\\fB%1\\fR")).arg(RoffMinus(part));
    return before + alternatives.join(u'|') + after;
}

// "quorvan-admin [--user | --workdir DIR] " and the synopsis, as one line of roff.
QString RoffSynopsis(const QString& synopsis, bool withFolderOptions)
{
    QStringList words;
    for (const QString& word : synopsis.split(u' ')) words << RoffSynopsisWord(word);
    return QStringLiteral("\\fBquorvan\\-admin\\fR ") +
           (withFolderOptions ? QStringLiteral("[\\fB\\-\\-user\\fR | \\fB\\-\\-workdir\\fR \\fIDIR\\fR] ")
                              : QString()) +
           words.join(u' ');
}

// A paragraph of the table: the command's values in italics, options in bold.
QString RoffParagraphs(const QString& text, const QStringList& placeholders)
{
    QString roff = RoffEscape(text);
    if (!placeholders.isEmpty()) {
        const QRegularExpression values(QStringLiteral("\\b(%1)\\b").arg(placeholders.join(u'|')));
        roff.replace(values, QStringLiteral("\\fI\\1\\fR"));
    }
    static const QRegularExpression options(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*)"));
    roff.replace(options, QStringLiteral("\\fB\\1\\fR"));
    roff = RoffMinus(roff);
    QStringList lines;
    for (QString paragraph : roff.split(QStringLiteral("\n\n"))) {
        paragraph.replace(u'\n', u' ');
        if (paragraph.startsWith(u'.') || paragraph.startsWith(u'\'')) paragraph.prepend(QStringLiteral("\\&"));
        if (!lines.isEmpty()) lines << QStringLiteral(".IP");
        lines << paragraph;
    }
    return lines.join(u'\n') + u'\n';
}

// The sections after COMMANDS; the same facts as README.md's.
const char kManualTail[] = R"(.SH OPTIONS
.TP
.B \-\-user
Work on the per-user folder of
.BR quorvan (1),
.I $XDG_DATA_HOME/quorvan
(by default
.IR ~/.local/share/quorvan );
.B init
makes the folder, mode 0700, when it is missing.
.TP
.BI \-\-workdir " DIR"
Work on
.I DIR
the same way; it wins over
.BR \-\-user .
.TP
.B \-\-version
Print the version and end.
.TP
.B \-\-help
Print the usage and end; so does the command
.BR help .
.PP
The options stand before the command. Without them the working folder is the
current directory.
File names on the command line (\fIFILE\fR, \fISETTINGS\fR) are taken as typed,
relative to the current directory of the shell, also with
.B \-\-user
or
.BR \-\-workdir ;
the messages name them by their absolute paths.
.SH ENVIRONMENT
.TP
.B QUORVAN_OPERATOR_PASSWORD
The password for
.BR add\-operator ,
instead of reading it from the terminal.
.TP
.B XDG_DATA_HOME
The base of the per-user folder
.RB ( \-\-user );
when unset or not an absolute path,
.IR ~/.local/share .
.TP
.B XDG_CONFIG_HOME
Where the per-user settings of the desktop live (by default
.IR ~/.config ),
among them the documents folder of
.IR user\-dirs.dirs .
.TP
.B QUORVAN_SOFFICE
The
.B soffice
program that reads workbooks for
.BR import ;
by default the one of LibreOffice Calc.
.TP
.B TMPDIR
Where the private profile of that office is made (by default
.IR /tmp ).
.SH FILES
.TP
.I SysSet.ini
The settings of the working folder, section
.BR [Server] :
.B host
(\fB.\fR, the default, is the embedded database; otherwise the server, \fIname\fR or \fIname\fB:\fIport\fR),
.B database
(default \fBQuorvan\fR),
.B username
(default \fBsa\fR),
.BR password ,
.B provider
(empty for the embedded database,
.B PostgreSQL
for a shared server,
.B ODBC
for a database behind unixODBC, with
.B dsn
or
.BR driver ).
A file that holds a password should be readable by its owner only; otherwise
a warning is printed.
.TP
.I Quorvan.db
The embedded database,
.IB database .db
beside
.IR SysSet.ini .
.TP
.I print/
The workbooks that the program's export writes, in the working folder.
.TP
.I <database>\-before\-restore\-yyyyMMdd\-HHmmss.qbak
The copy of the data that
.B restore
saves first, in the working folder.
.TP
.I *.qbak
Backups: a text header, an SQLite database and a SHA-256 checksum, mode 0600.
.TP
.I $XDG_DATA_HOME/quorvan/
The per-user folder of
.B \-\-user
with its own
.IR SysSet.ini ,
database and
.IR print/ .
.TP
.I /usr/share/doc/quorvan/examples/SysSet.ini
A sample settings file to copy.
.SH EXIT STATUS
.TP
.B 0
The command succeeded.
.TP
.B 1
The command failed or was refused; the reason is on standard error and nothing
was changed.
.TP
.B 2
Wrong usage: the usage is printed on standard error.
.SH SEE ALSO
.BR quorvan (1)
)";

// ---- bash ----

const char kCompletionBody[] = R"(
    local lists='@LISTS@'
    local cur=${COMP_WORDS[COMP_CWORD]}
    local i=1
    while ((i < COMP_CWORD)); do
        case ${COMP_WORDS[i]} in
            --user | --workdir=*) ((i++)) ;;
            --workdir)
                if ((i + 1 == COMP_CWORD)); then
                    compopt -o filenames 2>/dev/null
                    local IFS=$'\n'
                    COMPREPLY=($(compgen -d -- "$cur"))
                    return
                fi
                ((i += 2)) ;;
            *) break ;;
        esac
    done
    if ((i == COMP_CWORD)); then
        local commands=() s
        for s in "${synopses[@]}"; do commands+=("${s%% *}"); done
        COMPREPLY=($(compgen -W "--user --workdir --help --version help ${commands[*]}" -- "$cur"))
        return
    fi
    local typed=("${COMP_WORDS[@]:i:COMP_CWORD-i}")
    local words=() files=0 s t w
    for s in "${synopses[@]}"; do
        # An option goes anywhere after the words that stand before it.
        local options=() after=() positional=() tokens=() used=' ' p=0 fits=1 k
        read -ra tokens <<<"$s"  # no glob: [--demo] would match a file named d
        for t in "${tokens[@]}"; do
            if [[ $t == \[*\] ]]; then
                options+=("${t:1:${#t}-2}")
                after+=(${#positional[@]})
            else
                positional+=("$t")
            fi
        done
        for w in "${typed[@]}"; do
            for k in "${!options[@]}"; do
                [[ $w == "${options[k]}" ]] && ((p >= after[k])) && { used+="$w "; continue 2; }
            done
            t=${positional[p]}
            ((p++))
            if [[ -z $t ]]; then fits=0; break; fi
            # A value takes any word; a literal or a|b only its own.
            [[ $t == *[a-z]* && "|$t|" != *"|$w|"* ]] && { fits=0; break; }
        done
        ((fits)) || continue
        for k in "${!options[@]}"; do
            [[ $used == *" ${options[k]} "* ]] || ((p < after[k])) || words+=("${options[k]}")
        done
        t=${positional[p]}
        case $t in
            '') ;;
            FILE | SETTINGS) files=1 ;;
            LIST) words+=($lists) ;;
            *[a-z]*) words+=(${t//|/ }) ;;
        esac
    done
    COMPREPLY=($(compgen -W "${words[*]}" -- "$cur"))
    if ((files)); then
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY+=($(compgen -f -- "$cur"))
    fi
}
complete -F _quorvan_admin quorvan-admin
)";

}  // namespace

const std::vector<AdminUsage>& AdminUsages()
{
    static const std::vector<AdminUsage> usages = {
        {{"init [--demo]"},
         "create the tables (and demo data)",
         {},
         "Create the tables, and with --demo lookup rows and a small demo workforce with the operator admin, "
         "whose password is printed once. An existing embedded database is never overwritten; on a server the "
         "database must exist and be empty.\n\n"
         "On a PostgreSQL server the settings' account owns the tables. With DeskRole=ROLE in section [Server] "
         "of SysSet.ini, the desks' role ROLE is made (LOGIN, without a password) when it is missing and the "
         "account may create roles, and given the desks' rights as grant-desk gives them, in the same "
         "transaction; a missing role that cannot be made stops init before anything is created."},
        {{"add-operator NAME [--role ROLE]"},
         "store an operator; the password is read without\necho, or from QUORVAN_OPERATOR_PASSWORD",
         {{"--role", "系统管理员, 人事专员, 薪资专员 or 查询员"}},
         "Add the operator NAME, or change the password of an existing one. The password is read twice without "
         "echo, or taken from the environment variable QUORVAN_OPERATOR_PASSWORD. Passwords are stored as "
         "argon2id hashes. A new password needs at least 8 characters and must differ from the name. "
         "A new operator gets the role ROLE, by default 系统管理员 when it is the first operator "
         "and 查询员 otherwise; an existing one keeps its role unless --role is given."},
        {{"set-role NAME ROLE"},
         "give the operator NAME the role ROLE",
         {},
         "Give the existing operator NAME the role ROLE: 系统管理员 (everything), 人事专员 (the personnel records), "
         "薪资专员 (the salaries) or 查询员 (the query screens, read only). The last 系统管理员 keeps the role. "
         "The change is logged in 操作日志 and counts at that operator's next command."},
        {{"remove-operator NAME"},
         "remove an operator (never the last one)",
         {},
         "Remove the operator NAME, with its role and their 操作日志 rows. The last operator is never removed "
         "(不能删除最后一个操作员！), nor the last 系统管理员 (至少需要保留一个系统管理员！)."},
        {{"show"},
         "what the database holds",
         {},
         "Print which database the settings name, the rows of every table, the rule sets, the operators and the "
         "employees."},
        {{"import employees|attendance|contracts|bases|pay-items [--skip-bad] [--dry-run] FILE"},
         "store the rows of FILE (.csv, .xls, .xlsx, .ods) in 员工, 考勤,\n劳动合同 (员工 with the optional profile "
         "columns),\n"
         "缴费基数 or 工资加减项; with one bad row nothing is stored",
         {{"--skip-bad", "store only the good rows and skip the bad ones"},
          {"--dry-run", "check FILE and list what would be stored; store nothing"}},
         "Add the rows of FILE, a CSV file (UTF-8, with or without byte order mark) or the first sheet of a "
         "workbook, to 员工 (employees), 考勤 (attendance), 劳动合同 (labour contracts), 缴费基数 (bases: 员工号, "
         "起始年, 起始月, 社保基数, 公积金基数) or 工资加减项 (pay-items: 员工号, 年, 月, 项目, 金额; months under "
         "现行规则 only); rows that are there are never changed. The first row names every column of the table once, "
         "in any order; an employee file may "
         "add the profile columns 身份证号, 出生日期, 入职日期, 参加工作日期, 联系电话 and 银行账号, stored in "
         "员工档案. "
         "Each row is checked as the screens check it; each "
         "bad row is named on standard error as 第N行： with its reasons. The rows and their 操作日志 entries go in "
         "in one transaction. Workbooks are read through LibreOffice Calc; a CSV file needs no office."},
        {{"backup FILE"},
         "write a checked backup of the database to FILE",
         {},
         "Write a consistent copy of the whole database to FILE, with a header and a SHA-256 checksum, readable by "
         "its owner only. The database is only read, and may be in use meanwhile."},
        {{"restore [--yes] FILE"},
         "replace all data by the backup FILE (asks first;\n--yes answers yes)",
         {},
         "Check FILE (its header, length and checksum, and the database it holds), ask on standard error whether "
         "to go on (--yes answers yes), save the current data as <database>-before-restore-yyyyMMdd-HHmmss.qbak in "
         "the working folder, then replace every table by the backup's rows in one step.\n\n"
         "A damaged or incomplete file, or a database in use, is refused and nothing changes."},
        {{"migrate --to SETTINGS"},
         "copy every table into the empty database that the\nsettings file SETTINGS names",
         {},
         "Copy every table into the empty database that the settings file SETTINGS names (section [Server] as in "
         "SysSet.ini; an embedded target is made beside it), in one transaction. The source is only read. Use "
         "SETTINGS as SysSet.ini afterwards. A PostgreSQL target's desks' role (DeskRole in SETTINGS, else in "
         "SysSet.ini) is made and granted as init does."},
        {{"upgrade"},
         "bring the database to this program's schema version",
         {},
         "Bring the database to this program's schema version in one transaction, with the settings' account: "
         "on a PostgreSQL server the owner's, as the desks' role may not change the schema (a desk that meets an "
         "older database then says 数据库需要升级，请由管理员运行 quorvan-admin upgrade。 and changes nothing). "
         "The desks' role of DeskRole is granted its rights on the new tables. A database that is current "
         "already is left as it is."},
        {{"grant-desk ROLE"},
         "give the desks' role ROLE its rights on the server",
         {},
         "Give the existing role ROLE exactly the desks' rights on the tables of the database: SELECT, INSERT, "
         "UPDATE and DELETE on the data tables and on 登录限制 (the login throttle updates and removes its "
         "counts), USAGE, SELECT and UPDATE on their sequences, only SELECT and INSERT on 操作日志, only SELECT on "
         "数据库版本, and USAGE but not CREATE on the schema; what it held on the tables before is revoked "
         "first, so running it again changes nothing. Refused for a superuser or a role with the owner's "
         "rights. Run it as the tables' owner."},
        {{"lookup add LIST NUMBER NAME", "lookup list LIST", "lookup remove LIST NAME"},
         "keep a lookup list: 部门, 人员状态 or 职务",
         {},
         "Keep the lookup list LIST: 部门 (departments), 人员状态 (personnel states) or 职务 (posts). add checks "
         "NUMBER and NAME as the list's screen does; list prints one NUMBER<TAB>NAME line per entry in number "
         "order; remove refuses a name that employees hold."},
        {{"add-ruleset current --from YYYY-MM"},
         "compute salaries by 现行规则 from that month on",
         {},
         "Compute the salaries of the month YYYY-MM and every later one by 现行规则, the current rules "
         "(cumulative withholding over the tax year), instead of 原规则, the original ones. Refused while "
         "salaries of that month or later are stored, or while a rule set is already there."},
        {{"remove-ruleset current"},
         "compute every month by 原规则 again",
         {},
         "Compute every month by 原规则 again. Refused while salaries are stored under the current rules."},
        {{"payroll YYYY-MM [--department NAME] [--state NAME] [--recompute] [--dry-run]"},
         "compute and store the month's salaries, each basic pay\ncarried from the employee's latest earlier month; "
         "lists\n"
         "员工号, 姓名, 状态 and 税后工资 per employee and a total;\nwith one refused row nothing is stored",
         {{"--recompute", "update the stored rows whose figures would change"},
          {"--dry-run", "compute and list; store nothing"}},
         "Compute the salaries of the month YYYY-MM for every employee (of the department NAME and the personnel "
         "state NAME when given), each basic pay carried from the employee's latest earlier month; employees "
         "without one are listed as skipped. Prints one 员工号<TAB>姓名<TAB>状态<TAB>税后工资 line per employee "
         "(followed by <TAB> and a notice when the month's annual bonus is merged into the comprehensive income, as a "
         "second one in the tax year is) and a total line. Rows already stored stay as they are; --recompute updates "
         "those whose figures would "
         "change. Everything is stored in one transaction with its 操作日志 rows; with one refused row nothing is "
         "stored and the reasons are on standard error."},
        {{"reminders [--days N]"},
         "what is due: contracts and probations ending\n(within N days), employees without a contract",
         {{"--days", "the window for contracts and probations, in days"}},
         "Print what is due today, one line per item with the date, the days left (剩余N天 or 已过N天), 员工号, "
         "姓名 and what is due, separated by tabs: labour contracts ending within the window (30 days; "
         "contract_days in section [Reminders] of SysSet.ini) or ended without a later one, probations ending "
         "within theirs (15 days; probation_days), employees without a contract, and employees whose next "
         "contract must be open-ended. --days N sets both windows."},
        {{"profile NUMBER [--pdf FILE]"},
         "the employee's 员工档案卡 as text, or as an A4 PDF",
         {{"--pdf", "write the card as an A4 PDF to FILE"}},
         "Print the profile card of the employee NUMBER: the profile, labour contracts, moves, training, this "
         "year's attendance and leave, the last 12 salaries, party and union records, with the ID and bank "
         "account numbers masked; with --pdf write it to FILE as an A4 page."},
    };
    return usages;
}

const AdminUsage* FindAdminUsage(const QString& commandWord)
{
    for (const AdminUsage& usage : AdminUsages())
        if (CommandWordOf(usage.synopses.front()) == commandWord) return &usage;
    return nullptr;
}

QStringList WithAbsolutePaths(const QStringList& arguments, const QString& folder)
{
    const AdminUsage* usage = FindAdminUsage(arguments.value(0));
    if (!usage) return arguments;
    for (const char* synopsis : usage->synopses) {
        // An option goes anywhere after the words that stand before it.
        std::vector<std::pair<QString, qsizetype>> options;
        QStringList positional;
        for (const QString& word : Text(synopsis).split(u' ')) {
            if (word.startsWith(u'['))
                options.emplace_back(QString(word).remove(u'[').remove(u']'), positional.size());
            else
                positional << word;
        }
        QStringList resolved = arguments;
        qsizetype next = 0;
        bool fits = true;
        for (QString& argument : resolved) {
            const auto option = [&](const std::pair<QString, qsizetype>& o) {
                return o.first == argument && next >= o.second;
            };
            if (std::any_of(options.begin(), options.end(), option)) continue;
            if (next == positional.size()) {
                fits = false;
                break;
            }
            const QString& word = positional[next++];
            if (word == u"FILE" || word == u"SETTINGS") {
                if (!argument.isEmpty()) argument = QDir::cleanPath(QDir(folder).absoluteFilePath(argument));
            } else if (!IsPlaceholder(word) && !word.split(u'|').contains(argument)) {
                fits = false;
                break;
            }
        }
        if (fits && next == positional.size()) return resolved;
    }
    return arguments;
}

QString AdminHelpText()
{
    QString text;
    const QString summaryIndent(kSummaryColumn, u' ');
    bool first = true;
    for (const AdminUsage& usage : AdminUsages()) {
        QStringList summary = Text(usage.summary).split(u'\n');
        for (const char* synopsis : usage.synopses) {
            QString line = (first ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
                           QStringLiteral("quorvan-admin ") + Text(synopsis);
            first = false;
            if (usage.synopses.size() == 1 && line.size() + 2 <= kSummaryColumn)
                line = line.leftJustified(kSummaryColumn) + summary.takeFirst();
            text += line + u'\n';
        }
        for (const QString& rest : summary) text += summaryIndent + rest + u'\n';
        for (const AdminOption& option : usage.options)
            text += (QStringLiteral("         ") + Text(option.name)).leftJustified(kSummaryColumn) +
                    Text(option.help) + u'\n';
    }
    return text + QStringLiteral("The database is the one SysSet.ini in the working directory names. Before the\n"
                                 "command, --user works in the per-user folder $XDG_DATA_HOME/quorvan (default\n"
                                 "~/.local/share/quorvan) and --workdir DIR in DIR instead.\n");
}

QString AdminManualPage()
{
    const QString version = Text(g_strAppVersion).trimmed();
    QString page =
        QStringLiteral(".TH QUORVAN\\-ADMIN 1 %1 \"quorvan %2\" \"User Commands\"\n").arg(Text(kManualDate), version);
    page += QStringLiteral(".nh\n");  // option words must not break at a hyphen
    page += QStringLiteral(".\\\" Made from the command table of quorvan-admin (tools/admin/AdminUsage.cpp).\n");
    page += QStringLiteral(".SH NAME\nquorvan\\-admin \\- set up and inspect the database of quorvan\n.SH SYNOPSIS\n");
    for (const AdminUsage& usage : AdminUsages())
        for (const char* synopsis : usage.synopses)
            page += RoffSynopsis(Text(synopsis), true) + QStringLiteral("\n.br\n");
    page += QStringLiteral("\\fBquorvan\\-admin\\fR \\fB\\-\\-version\\fR | \\fB\\-\\-help\\fR\n");
    page += QStringLiteral(
        ".SH DESCRIPTION\n.B quorvan\\-admin\nworks on the database that\n.I SysSet.ini\n"
        "in the working folder names, embedded or on a PostgreSQL server, without the windows of\n.BR quorvan (1).\n"
        "What it does goes to standard output, what went wrong to standard error.\n.SH COMMANDS\n");
    for (const AdminUsage& usage : AdminUsages()) {
        const QStringList placeholders = PlaceholdersOf(usage);
        bool first = true;
        for (const char* synopsis : usage.synopses) {
            page += (first ? QStringLiteral(".TP\n") : QStringLiteral(".TQ\n")) + RoffSynopsis(Text(synopsis), false) +
                    u'\n';
            first = false;
        }
        page += RoffParagraphs(Text(usage.manual), placeholders);
        if (!usage.options.empty()) {
            page += QStringLiteral(".RS\n");
            for (const AdminOption& option : usage.options)
                page += QStringLiteral(".TP\n.B %1\n%2")
                            .arg(RoffMinus(Text(option.name)), RoffParagraphs(Text(option.help), placeholders));
            page += QStringLiteral(".RE\n");
        }
    }
    return page + Text(kManualTail);
}

QString AdminBashCompletion()
{
    QString script = QStringLiteral("# bash completion for quorvan-admin\n"
                                    "# Made from the command table of quorvan-admin (tools/admin/AdminUsage.cpp).\n"
                                    "_quorvan_admin()\n{\n    local synopses=(\n");
    for (const AdminUsage& usage : AdminUsages())
        for (const char* synopsis : usage.synopses) script += QStringLiteral("        '%1'\n").arg(Text(synopsis));
    script += QStringLiteral("    )");
    QStringList lists;
    for (const LookupList& list : LookupLists()) lists << list.table;
    return script + Text(kCompletionBody).replace(QStringLiteral("@LISTS@"), lists.join(u' '));
}
