#include "tools/admin/AdminCommands.h"

#include "base/AppGlobals.h"
#include "base/CommandLine.h"
#include "base/PasswordHash.h"
#include "base/Settings.h"
#include "base/WorkFolder.h"
#include "data/DbConnection.h"
#include "data/DbRecordset.h"
#include "data/DbTransaction.h"
#include "data/NumberText.h"
#include "domain/payroll/PayItems.h"
#include "domain/payroll/RuleSets.h"
#include "domain/records/AuditTrail.h"
#include "domain/operations/DatabaseSetup.h"
#include "domain/records/LookupLists.h"
#include "domain/records/Schema.h"
#include "domain/records/PersonStore.h"
#include "domain/records/Roles.h"
#include "tools/admin/AdminUsage.h"
#include "tools/admin/ImportCommand.h"
#include "tools/admin/OperationsCommands.h"
#include "tools/admin/PayrollCommand.h"
#include "tools/admin/ProfileCommand.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Built on first use and shared by the whole tool. QTextStream keeps its own buffer and a "\n"
// does not flush it, so lines sent here and to Err() may reach a terminal in another order than
// they were written.
QTextStream& Out()
{
    static QTextStream out(stdout);
    return out;
}

QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

QString Usage() { return AdminHelpText(); }

void PrintUsage() { Err() << Usage(); }

// The tool's own report: what was done on stdout, what went wrong on stderr.
SetupLog& Log()
{
    // Wraps the same two streams the handlers print to, so messages from the setup helpers and
    // from this tool share one buffer and keep their order. Both streams are complete before log
    // is, and therefore outlive it at exit.
    static SetupLog log{Out(), Err()};
    return log;
}

QString Describe(const ServerSettings& s) { return DescribeDatabase(s); }

bool ConnectForChanges(CDbConnection& c, const ServerSettings& s)
{
    // Supplies this tool's log and operator name, so lookup, rule set and import changes all
    // connect under the same name.
    return ConnectForChanges(c, s, Log(), ToolOperatorName(QStringLiteral("quorvan-admin")));
}

bool ConnectExisting(CDbConnection& c, const ServerSettings& s) { return ConnectExistingDatabase(c, s, Log()); }

// The demo database comes with its operator admin, whose password is shown here only.
int Init(bool demo)
{
    const ServerSettings settings = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    if (const int code = InitDatabase(settings, demo, Log())) return code;
    if (!demo) return 0;
    // A server account is the whole server's: the demo never makes or changes one.
    if (UsesOperatorAccounts(settings)) {
        Out() << "no demo operator with operator accounts: add the first with quorvan-admin add-operator NAME\n";
        return 0;
    }
    QString password = RandomPassword(12);
    const int code = password.isEmpty()
                         ? 1
                         : StoreOperator(settings, QStringLiteral("admin"), password, Log(),
                                         ToolOperatorName(QStringLiteral("quorvan-admin")), RoleName(Role::Admin));
    if (code == 0)
        Out() << "password of admin: " << password
              << " (shown only this once; another: quorvan-admin add-operator admin)\n";
    else
        Err() << "the demo operator admin was not stored: add an operator with quorvan-admin add-operator NAME\n";
    WipeText(password);
    return code;
}

// The line read is wiped by the caller once used.
std::string ReadHidden(const char* prompt)
{
    std::fprintf(stderr, "%s", prompt);
    termios old{};
    // The old settings must have been read successfully before echo is switched off, since they
    // are what gets restored below.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios silent = old;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input that was typed but not yet read, so keys pressed before
        // the prompt do not become part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // With echo off, the Enter key of the user did not move the cursor either.
        std::fprintf(stderr, "\n");
    }
    return line;
}

bool ReadNewPassword(QString& password)
{
    if (const char* fromEnv = std::getenv("QUORVAN_OPERATOR_PASSWORD")) {
        password = QString::fromUtf8(fromEnv);
        return true;
    }
    std::string line = ReadHidden("Password: ");
    password = QString::fromStdString(line);
    WipeBytes(line);
    if (isatty(STDIN_FILENO)) {
        std::string again = ReadHidden("Repeat password: ");
        QString repeated = QString::fromStdString(again);
        WipeBytes(again);
        const bool same = repeated == password;
        WipeText(repeated);
        if (!same) {
            Err() << "the passwords differ; nothing was stored\n";
            WipeText(password);
            return false;
        }
    }
    return true;
}

int AddOperator(const QString& typedName, const QString& role = {})
{
    if (TrimCWhiteSpace(typedName).isEmpty()) {
        PrintUsage();
        return 2;
    }
    QString password;
    if (!ReadNewPassword(password)) return 1;
    if (password.isEmpty()) {
        Err() << "the password is empty; nothing was stored\n";
        return 1;
    }
    const int code = StoreOperator(ReadServerSettings(QString::fromUtf8(g_strIniFile)), typedName, password, Log(),
                                   ToolOperatorName(QStringLiteral("quorvan-admin")), role);
    WipeText(password);
    return code;
}

int RemoveOperatorCommand(const QString& typedName)
{
    if (TrimCWhiteSpace(typedName).isEmpty()) {
        PrintUsage();
        return 2;
    }
    return RemoveOperator(ReadServerSettings(QString::fromUtf8(g_strIniFile)), typedName, Log(),
                          ToolOperatorName(QStringLiteral("quorvan-admin")));
}

// "rule sets: 原规则 (default), 现行规则 from 2027-01".
void PrintRuleSets(const std::optional<std::vector<RuleSetStart>>& sets)
{
    if (!sets) {
        Out() << "rule sets: cannot read " << kRuleSetTable << "\n";
        return;
    }
    Out() << "rule sets: " << kOriginalRules << " (default)";
    for (const RuleSetStart& set : *sets) Out() << ", " << set.rules << " from " << IsoMonth(set.year, set.month);
    Out() << "\n";
}

// The contribution settings of this month; only 现行规则 takes them (原规则 has fixed rates),
// so the heading says which rule set computes this month.
void PrintContributionSettings(CDbRecordset& rs, const std::optional<std::vector<RuleSetStart>>& sets)
{
    const QDate today = QDate::currentDate();
    const std::optional<ContributionSettings> settings = ReadContributionSettings(rs, today.year(), today.month());
    if (!settings) {
        Out() << "contribution settings: cannot read " << kContributionTable << "\n";
        return;
    }
    const QString month = IsoMonth(today.year(), today.month());
    const RuleSetStart* set = sets ? RuleSetFor(*sets, today.year(), today.month()) : nullptr;
    if (set && set->rules == kCurrentRules)
        Out() << "contribution settings in force (" << month << ", " << kCurrentRules << "):\n";
    else if (sets)
        Out() << "contribution settings (used only under " << kCurrentRules << "; " << month << " is computed under "
              << kOriginalRules << ", which takes fixed rates):\n";
    else
        Out() << "contribution settings (used only under " << kCurrentRules << "):\n";
    for (const QString& line : DescribeContributionSettings(*settings)) Out() << "  " << line << "\n";
}

int Show()
{
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    if (!ConnectExisting(c, s)) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    Out() << Describe(s) << "\n";
    for (const TableDef& t : SchemaTables()) {
        const QString name = QString::fromUtf8(t.name);
        int count = 0;
        if (rs.Open(QStringLiteral("select count(*) from ") + name))
            rs.GetValueInt(0, count);
        else {
            Out() << "  " << name << ": missing\n";
            continue;
        }
        Out() << "  " << name << ": " << count << (count == 1 ? " row\n" : " rows\n");
    }
    const std::optional<std::vector<RuleSetStart>> sets = ReadRuleSets(c);
    PrintRuleSets(sets);
    PrintContributionSettings(rs, sets);
    if (rs.Open(QStringLiteral("select 用户名 from 操作用户 order by 用户名"))) {
        Out() << "operators:";
        for (; !rs.IsEOF(); rs.MoveNext()) Out() << " " << rs.GetFieldText(0);
        Out() << "\n";
    }
    if (rs.Open(QStringLiteral("select 员工号, 员工名称, 现部门, 现职位, 人员状态 from 员工 order by 员工号"))) {
        Out() << "employees:\n";
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) cells << rs.GetFieldText(i);
            Out() << "  " << cells.join(QStringLiteral("  ")) << "\n";
        }
    }
    return 0;
}

// The checks and messages of the lookup screens; a refusal is exit code 1.
int Refused(const QString& message)
{
    Err() << message << "\n";
    return 1;
}

int CannotRead(const QString& table, const ServerSettings& s)
{
    Err() << "cannot read " << table << " of " << Describe(s) << "\n";
    return 1;
}

int LookupAdd(CDbConnection& c, CDbRecordset& rs, const LookupList& list, const QString& number,
              const QString& typedName)
{
    const std::optional<int> value = LookupNumber(number);
    const LookupEntry entry{value ? QString::number(*value) : number, TrimCWhiteSpace(typedName)};
    if (const QString message = CheckLookupText(entry); !message.isEmpty()) return Refused(message);
    // Checked under the table's write lock, so that commands adding one name at once store it once.
    CDbTransaction transaction(c);
    if (!transaction.IsActive() || !transaction.LockTable(list.table)) {
        Err() << "cannot store in " << list.table << ": " << transaction.Error().simplified() << "\n";
        return 1;
    }
    if (const QString message = CheckLookupEntry(rs, list, entry, nullptr); !message.isEmpty()) return Refused(message);
    if (!ExecuteAndLog(c, LookupInsertStatement(list), {NumberParam(entry.number), TextParam(entry.name)}) ||
        !transaction.Commit())
        return 1;
    Out() << "added " << entry.number << " " << entry.name << " to " << list.table << "\n";
    return 0;
}

// One "NUMBER<TAB>NAME" line per row, in number order, and nothing else.
int PrintLookupList(CDbRecordset& rs, const LookupList& list, const ServerSettings& s)
{
    // Open fails on a query error. A list without rows opens normally, prints nothing and returns
    // 0.
    if (!rs.Open(LookupListQuery(list))) return CannotRead(list.table, s);
    for (; !rs.IsEOF(); rs.MoveNext()) Out() << rs.GetFieldText(0) << "\t" << rs.GetFieldText(1) << "\n";
    return 0;
}

// Looks up the numbers stored under the name, refuses while employees use it, then deletes. One
// name may stand in several rows: with numbers 3 and 7 two deletes run, each matching number and
// name, and the first failure ends the command.
int LookupRemove(CDbConnection& c, CDbRecordset& rs, const LookupList& list, const QString& typedName,
                 const ServerSettings& s)
{
    const QString name = TrimCWhiteSpace(typedName);
    // Table and column names come from the list definition, while the typed name is bound as a
    // parameter.
    if (!rs.Open(QStringLiteral("select %1 from %2 where %3=?").arg(list.numberColumn, list.table, list.nameColumn),
                 {TextParam(name)}))
        return CannotRead(list.table, s);
    // Copied out first because CountEmployeesUsing is handed the same recordset.
    QStringList numbers;
    for (; !rs.IsEOF(); rs.MoveNext()) numbers << rs.GetFieldText(0);
    // Both values go into one arg call, so a "%1" inside the typed name is not replaced a second
    // time.
    if (numbers.isEmpty()) return Refused(QStringLiteral("%1中没有“%2”！").arg(list.table, name));
    const int employees = CountEmployeesUsing(rs, list, name);
    // A negative count means the query failed. Without this test it would pass as "no employees"
    // and the rows would be deleted.
    if (employees < 0) return CannotRead(QStringLiteral("员工"), s);
    if (employees > 0) return Refused(InUseMessage(employees, name));
    for (const QString& number : numbers)
        if (!ExecuteAndLog(c, LookupDeleteStatement(list), {NumberParam(number), TextParam(name)})) return 1;
    Out() << "removed " << name << " from " << list.table << "\n";
    return 0;
}

int LookupCommand(const QStringList& args)
{
    const QString action = args.value(1);
    const LookupList* list = FindLookupList(args.value(2));
    // Counts include the word "lookup" itself: "lookup add LIST NUMBER NAME" has 5. An unknown
    // action gets -1, which no size equals. The match also guarantees that args[3] and args[4]
    // exist where they are used below.
    const int expected = action == u"add" ? 5 : action == u"list" ? 3 : action == u"remove" ? 4 : -1;
    if (!list || args.size() != expected) {
        PrintUsage();
        return 2;
    }
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    // Listing changes nothing, so it takes the connection for existing databases.
    if (!(action == u"list" ? ConnectExisting(c, s) : ConnectForChanges(c, s))) return 1;
    CDbRecordset rs;
    rs.SetConnection(&c);
    if (action == u"add") return LookupAdd(c, rs, *list, args[3], args[4]);
    if (action == u"list") return PrintLookupList(rs, *list, s);
    return LookupRemove(c, rs, *list, args[3], s);
}

// ---- add-ruleset current --from YYYY-MM, remove-ruleset current ----

// "YYYY-MM": four digits, "-", two digits 01-12, from 1900 on.
std::optional<std::pair<int, int>> RuleSetStartOf(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(0[1-9]|1[0-2])$"));
    const QRegularExpressionMatch m = form.match(text);
    // "2027-01" gives (2027, 1). "2027-1" and "2027-13" do not match the pattern; "1899-12"
    // matches but fails the year limit.
    if (!m.hasMatch() || m.captured(1).toInt() < 1900) return std::nullopt;
    return std::pair(m.captured(1).toInt(), m.captured(2).toInt());
}

// The parameter nothing is the verb that ends the sentence, "added" or "removed". Callers handle
// Done themselves, so default covers failed reading or storing. The result is 1 in every case,
// ready to be returned.
int RuleSetRefused(const RuleSetChange& change, const ServerSettings& s, const char* nothing)
{
    const QString month = IsoMonth(change.set.year, change.set.month);
    switch (change.outcome) {
    case RuleSetChange::AlreadySet:
        Err() << "the current rule set already applies from " << month << "; nothing was " << nothing << "\n";
        break;
    case RuleSetChange::SalariesStored:
        Err() << "工资 holds " << change.salaryRows << (change.salaryRows == 1 ? " row" : " rows") << " from " << month
              << " on; nothing was " << nothing << "\n";
        break;
    case RuleSetChange::NoSet: Err() << "no current rule set\n"; break;
    default: Err() << "cannot read or store " << kRuleSetTable << " of " << Describe(s) << "\n"; break;
    }
    return 1;
}

int AddRuleSet(const QStringList& args)
{
    // The size is tested first so that no missing word is indexed. Wrong words and a malformed
    // month both end as an empty start and get the usage text.
    const std::optional<std::pair<int, int>> start =
        args.size() == 4 && args[1] == u"current" && args[2] == u"--from" ? RuleSetStartOf(args[3]) : std::nullopt;
    if (!start) {
        PrintUsage();
        return 2;
    }
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    if (!ConnectForChanges(c, s)) return 1;
    const RuleSetChange change = AddCurrentRules(c, start->first, start->second, RuleSetAction::Store);
    if (change.outcome != RuleSetChange::Done) return RuleSetRefused(change, s, "added");
    Out() << "added rule set " << kCurrentRules << " from " << IsoMonth(start->first, start->second) << " in "
          << Describe(s) << "\n";
    return 0;
}

int RemoveRuleSet(const QStringList& args)
{
    if (args.size() != 2 || args[1] != u"current") {
        PrintUsage();
        return 2;
    }
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    if (!ConnectForChanges(c, s)) return 1;
    const RuleSetChange change = RemoveCurrentRules(c, RuleSetAction::Store);
    if (change.outcome != RuleSetChange::Done) return RuleSetRefused(change, s, "removed");
    // The command names no month, so the one reported is taken from the removed set in the result.
    Out() << "removed rule set " << kCurrentRules << " (from " << IsoMonth(change.set.year, change.set.month) << ")\n";
    return 0;
}

// The list of 到期提醒, one line per item; --days N widens or narrows both windows.
int Reminders(const QStringList& args)
{
    ReminderWindows windows = ReadReminderWindows(QString::fromUtf8(g_strIniFile));
    if (args.size() == 3 && args[1] == u"--days") {
        const std::optional<int> days = WholeNumber(args[2]);
        if (!days || *days < 0) {
            Err() << "--days takes a number of days (0 or more)\n";
            return 2;
        }
        windows.contractDays = windows.probationDays = *days;
    } else if (args.size() != 1) {
        PrintUsage();
        return 2;
    }
    const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
    CDbConnection c;
    if (!ConnectForChanges(c, s)) return 1;
    if (!HasPersonTables(c)) {
        Err() << "the database has no labour contracts yet: open it once with write access\n";
        return 1;
    }
    for (const ReminderItem& item : LoadDueReminders(c, QDate::currentDate(), windows))
        Out() << ReminderLine(item) << "\n";
    return 0;
}

// One line per command and its words; a command reaches them only through its row of the table.
int RunCommand(const QStringList& args)
{
    const QString command = args.value(0);
    if (command == u"help" && args.size() == 1) {
        Out() << Usage();
        return 0;
    }
    if (!FindAdminUsage(command)) {
        PrintUsage();
        return 2;
    }
    if (command == u"init" && (args.size() == 1 || (args.size() == 2 && args[1] == u"--demo")))
        return Init(args.size() == 2);
    if (command == u"add-operator" && args.size() == 2) return AddOperator(args[1]);
    if (command == u"add-operator" && args.size() == 4 && args[2] == u"--role") return AddOperator(args[1], args[3]);
    if (command == u"set-role" && args.size() == 3)
        return SetOperatorRoleCommand(ReadServerSettings(QString::fromUtf8(g_strIniFile)), args[1], args[2], Log(),
                                      ToolOperatorName(QStringLiteral("quorvan-admin")));
    if (command == u"remove-operator" && args.size() == 2) return RemoveOperatorCommand(args[1]);
    if (command == u"show" && args.size() == 1) return Show();
    if (command == u"upgrade" && args.size() == 1)
        return UpgradeCommand(ReadServerSettings(QString::fromUtf8(g_strIniFile)), Log());
    if (command == u"grant-desk" && args.size() == 2 && !args[1].isEmpty())
        return GrantDeskCommand(ReadServerSettings(QString::fromUtf8(g_strIniFile)), args[1], Log());
    if (command == u"import") {
        const int code = RunImportCommand(args.mid(1), [](CDbConnection& c, bool forChanges) {
            const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
            return forChanges ? ConnectForChanges(c, s) : ConnectExisting(c, s);
        });
        if (code != kImportUsageFault) return code;
    }
    if (command == u"lookup") return LookupCommand(args);
    if (command == u"payroll") {
        const int code = RunPayrollCommand(args.mid(1), [](CDbConnection& c, bool forChanges) {
            const ServerSettings s = ReadServerSettings(QString::fromUtf8(g_strIniFile));
            return forChanges ? ConnectForChanges(c, s) : ConnectExisting(c, s);
        });
        if (code != kPayrollUsageFault) return code;
    }
    if (command == u"add-ruleset") return AddRuleSet(args);
    if (command == u"remove-ruleset") return RemoveRuleSet(args);
    if (command == u"reminders") return Reminders(args);
    if (command == u"profile" && args.size() >= 2) {
        const int code = RunProfileCommand(args.mid(1), [](CDbConnection& c) {
            return ConnectExisting(c, ReadServerSettings(QString::fromUtf8(g_strIniFile)));
        });
        if (code != kProfileUsageFault) return code;
    }
    if (command == u"help" && args.size() == 1) {
        Out() << Usage();
        return 0;
    }
    if (const std::optional<int> code = RunOperationsCommand(args, Log())) return *code;
    PrintUsage();
    return 2;
}

// The working folder becomes the current directory; init makes it when missing.
bool EnterWorkFolder(const QString& folder, bool make)
{
    // Only init passes make as true. With other commands a mistyped folder is reported instead of
    // being created empty.
    if (make && !MakePrivateFolder(folder)) {
        Err() << "cannot make the folder " << folder << "\n";
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        Err() << "no folder " << folder << "; init makes it\n";
        return false;
    }
    // Changes the directory of the whole process, so relative file names opened later are resolved
    // there too.
    if (!QDir::setCurrent(folder)) {
        Err() << "cannot enter the folder " << folder << "\n";
        return false;
    }
    return true;
}

}  // namespace

int RunAdminCommand(const QStringList& arguments)
{
    const CommandLine line = ParseCommandLine(arguments, OptionPlace::BeforeCommand, CurrentUserEnvironment());
    if (const auto exitCode = AnswerCommandLine(line, QStringLiteral("quorvan-admin"), Usage())) return *exitCode;
    // File names mean what they meant in the shell, whatever folder the tool works in.
    const QStringList args = WithAbsolutePaths(line.rest, QDir::currentPath());
    if (!line.workFolder.isEmpty() && !EnterWorkFolder(line.workFolder, args.value(0) == u"init")) return 1;
    RemoveDeadLeftoversOf(ReadServerSettings(QString::fromUtf8(g_strIniFile)));
    return RunCommand(args);
}
