// The spreadsheet plugin: a hidden LibreOffice Calc in a child process of its
// own, reached over a UNO pipe. See CalcPlugin.h for the interface.
//
// The office is never bootstrapped with cppu::bootstrap(): that may wait
// forever, and with the default profile it joins the user's own running office,
// whose terminate would then quit it with the user's unsaved work. Each session
// starts its own soffice with a private, throwaway profile and a unique pipe.

#include "CalcPlugin.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XAreaLinks.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/uno/DeploymentException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/ustring.hxx>

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;
using rtl::OUStringToOString;

namespace {

constexpr const char* kDefaultSoffice = "/usr/lib/libreoffice/program/soffice";
constexpr const char* kBootstrap = "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc";

using Clock = std::chrono::steady_clock;

std::string Utf8(const OUString& text) { return std::string(OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr()); }

OUString Ustr(const char* utf8)
{
    return OUString(utf8 ? utf8 : "", utf8 ? std::strlen(utf8) : 0, RTL_TEXTENCODING_UTF8);
}

OUString FileUrl(const char* path)
{
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(Ustr(path), url) != osl::FileBase::E_None)
        throw css::uno::RuntimeException("not a valid path: " + Ustr(path));
    return url;
}

css::beans::PropertyValue Property(const char* name, const Any& value)
{
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

Sequence<css::beans::PropertyValue> Properties(std::initializer_list<css::beans::PropertyValue> list)
{
    return Sequence<css::beans::PropertyValue>(list.begin(), static_cast<sal_Int32>(list.size()));
}

// The local UNO runtime, brought up once per process.
Reference<css::uno::XComponentContext> LocalContext(std::string& error)
{
    static std::mutex mutex;
    static Reference<css::uno::XComponentContext> context;
    std::lock_guard lock(mutex);
    if (context.is()) return context;
    // A write to the pipe of an office that has just died must fail, not end the program.
    struct sigaction pipeAction = {};
    if (::sigaction(SIGPIPE, nullptr, &pipeAction) == 0 && pipeAction.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
    // Without it the runtime finds no types and Desktop::create crashes.
    setenv("URE_BOOTSTRAP", kBootstrap, 0);
    try {
        context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& e) {
        error = "UNO runtime: " + Utf8(e.Message);
    } catch (...) {
        error = "UNO runtime could not be started";
    }
    return context;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// True while a process of the group is alive (zombies waiting for their parent do not count).
constexpr const char* kProfilePrefix = "quorvan-calc-";

// The profiles "quorvan-calc-<pid>-XXXXXX" of this user whose program has ended
// (killed, say, before it could remove them) are removed; those of running
// programs, of other users and of any other form are left alone.
void RemoveProfilesOfEndedPrograms(const std::string& tempRoot)
{
    DIR* dir = ::opendir(tempRoot.c_str());
    if (!dir) return;
    const std::string prefix = kProfilePrefix;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        long pid = 0;
        const char* digits = name.c_str() + prefix.size();
        const auto [end, ec] = std::from_chars(digits, name.c_str() + name.size(), pid);
        if (ec != std::errc() || end == digits || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
        const std::string path = tempRoot + "/" + name;
        struct stat st
        {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;  // still running (or another's process of that number): kept
        ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    ::closedir(dir);
}

// fork() on one thread that lasts as long as the process: the parent-death
// signal of a child follows the thread that forked it, and the calls that start
// an office run on threads that end right after. inChild runs in the child and
// must not return; it may only make async-signal-safe calls.
pid_t ForkOnLastingThread(const std::function<void()>& inChild)
{
    struct Job
    {
        const std::function<void()>* inChild;
        pid_t result = -1;
        int error = 0;
        bool done = false;
    };
    struct Forker
    {
        std::mutex mutex;
        std::condition_variable changed;
        Job* job = nullptr;
    };
    // Never destroyed: its thread waits on it until the process ends.
    static Forker* const forker = [] {
        auto* f = new Forker;
        std::thread([f] {
            std::unique_lock lock(f->mutex);
            for (;;) {
                f->changed.wait(lock, [f] { return f->job && !f->job->done; });
                const pid_t p = ::fork();
                if (p == 0) {
                    (*f->job->inChild)();
                    ::_exit(127);
                }
                f->job->result = p;
                f->job->error = errno;
                f->job->done = true;
                f->changed.notify_all();
            }
        }).detach();
        return f;
    }();
    std::unique_lock lock(forker->mutex);
    forker->changed.wait(lock, [] { return forker->job == nullptr; });
    Job job{&inChild};
    forker->job = &job;
    forker->changed.notify_all();
    forker->changed.wait(lock, [&job] { return job.done; });
    forker->job = nullptr;
    forker->changed.notify_all();
    errno = job.error;
    return job.result;
}

// In the forked child: leader of a new process group, with a watchdog that ends
// the whole office with the program. The watchdog (this process) asks for
// SIGUSR1 when the program ends (PR_SET_PDEATHSIG, set before the office
// starts), runs the office as its child and then waits: for the signal, upon
// which it kills its process group, or for the office's end, whose status it
// takes as its own. Async-signal-safe calls only.
[[noreturn]] void RunOfficeWithWatchdog(pid_t program, char* const* argv, char* const* envp)
{
    ::setpgid(0, 0);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
    }
    sigset_t watched, before;
    ::sigemptyset(&watched);
    ::sigaddset(&watched, SIGUSR1);
    ::sigaddset(&watched, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &watched, &before);
    if (::prctl(PR_SET_PDEATHSIG, SIGUSR1) != 0 || ::getppid() != program)
        ::_exit(127);  // the program ended already (or cannot be watched): no office
    // Not fork(): it runs the atfork handlers, which may take locks that some other
    // thread of the program held when this child was made.
    const pid_t office = ::_Fork();
    if (office < 0) ::_exit(127);
    if (office == 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    for (;;) {
        int signal = 0;
        if (::sigwait(&watched, &signal) != 0) continue;
        if (signal == SIGUSR1) {
            ::kill(0, SIGKILL);  // the whole group, this watchdog included
            ::_exit(137);
        }
        int status = 0;
        if (::waitpid(office, &status, WNOHANG) == office)
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
}

bool GroupAlive(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
    DIR* proc = ::opendir("/proc");
    if (!proc) return true;
    bool alive = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid pgrp ...: comm may hold blanks and parentheses.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0, pgrp = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &ppid, &pgrp) == 3 && pgrp == group &&
            state != 'Z' && state != 'X') {
            alive = true;
            break;
        }
    }
    ::closedir(proc);
    return alive;
}

}  // namespace

struct QuorvanCalc
{
    std::string error;
    std::atomic<pid_t> pid{-1};  // the office's start script, leader of its own process group
    std::atomic<bool> reaped{false};
    std::string profileDir;
    int timeoutMs = 60000;

    // What quorvan_calc_end may meet on another thread: a start under way, or a call.
    std::mutex life;  // guards ended, profileDir and the fork
    bool ended = false;
    std::atomic<bool> starting{false};
    std::atomic<int> calls{0};

    Reference<css::uno::XComponentContext> remote;
    Reference<css::frame::XDesktop2> desktop;
    Reference<css::lang::XComponent> document;
    Reference<css::sheet::XSpreadsheet> sheet;

    // Watchdog: a call to the office that outlives its deadline gets the office
    // killed, which makes the blocked call fail instead of hanging.
    std::mutex mutex;
    std::condition_variable wake;
    std::thread watchdog;
    bool armed = false;
    bool stopping = false;
    Clock::time_point deadline;
    std::atomic<bool> timedOut{false};

    void KillOffice()
    {
        const pid_t p = pid;
        if (p > 0 && !reaped) ::kill(-p, SIGKILL);
    }

    void StartWatchdog()
    {
        watchdog = std::thread([this] {
            std::unique_lock lock(mutex);
            while (!stopping) {
                if (armed) {
                    if (wake.wait_until(lock, deadline) == std::cv_status::timeout && armed && !stopping &&
                        Clock::now() >= deadline) {
                        timedOut = true;
                        armed = false;
                        KillOffice();
                    }
                } else {
                    wake.wait(lock);
                }
            }
        });
    }

    void StopWatchdog()
    {
        if (!watchdog.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        watchdog.join();
    }

    void Arm(int ms)
    {
        {
            std::lock_guard lock(mutex);
            armed = true;
            deadline = Clock::now() + std::chrono::milliseconds(ms);
        }
        wake.notify_all();
    }

    void Disarm()
    {
        {
            std::lock_guard lock(mutex);
            armed = false;
        }
        wake.notify_all();
    }

    // True when the process has ended (and is reaped); waits up to ms.
    bool WaitForExit(int ms, int* status = nullptr)
    {
        const pid_t p = pid;
        if (p <= 0 || reaped) return true;
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int st = 0;
            const pid_t r = ::waitpid(p, &st, WNOHANG);
            if (r == p || (r < 0 && errno == ECHILD)) {
                // soffice.bin may outlive its start script for a moment; take the group along.
                ::kill(-p, SIGKILL);
                reaped = true;
                if (status) *status = st;
                return true;
            }
            if (Clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void ReleaseReferences()
    {
        sheet.clear();
        document.clear();
        desktop.clear();
        remote.clear();
    }

    void RemoveProfile()
    {
        std::string dir;
        {
            std::lock_guard lock(life);
            dir.swap(profileDir);
        }
        if (!dir.empty()) ::nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

namespace {

// Runs one piece of work against the office with the watchdog armed and turns
// every exception into an error code and text.
template <class F>
int Guarded(QuorvanCalc* calc, const char* what, F&& work, int failure = QC_ERR_CALL)
{
    if (!calc) return QC_ERR_STATE;
    calc->error.clear();
    ++calc->calls;
    calc->Arm(calc->timeoutMs);
    int result = failure;
    try {
        result = work();
    } catch (const css::uno::Exception& e) {
        calc->error = std::string(what) + ": " + Utf8(e.Message);
    } catch (const std::exception& e) {
        calc->error = std::string(what) + ": " + e.what();
    } catch (...) {
        calc->error = std::string(what) + ": unknown failure";
    }
    calc->Disarm();
    --calc->calls;
    if (result != QC_OK && calc->timedOut) calc->error += " (no answer in time; the office was ended)";
    if (result != QC_OK && calc->error.empty()) calc->error = what;
    return result;
}

Reference<css::table::XCellRange> Range(QuorvanCalc* calc, int row1, int col1, int row2, int col2)
{
    if (row1 < 1 || col1 < 1 || row2 < row1 || col2 < col1) throw css::uno::RuntimeException("bad cell range");
    Reference<css::table::XCellRange> range(calc->sheet, UNO_QUERY_THROW);
    return range->getCellRangeByPosition(col1 - 1, row1 - 1, col2 - 1, row2 - 1);
}

Reference<css::table::XCell> Cell(QuorvanCalc* calc, int row, int col)
{
    if (row < 1 || col < 1) throw css::uno::RuntimeException("bad cell");
    return calc->sheet->getCellByPosition(col - 1, row - 1);
}

css::table::BorderLine2 ThinBlack()
{
    css::table::BorderLine2 line;
    line.Color = 0;
    line.InnerLineWidth = 0;
    line.OuterLineWidth = 26;
    line.LineDistance = 0;
    line.LineStyle = css::table::BorderLineStyle::SOLID;
    line.LineWidth = 26;  // stored in the workbook as a thin line
    return line;
}

int SetBorder(QuorvanCalc* calc, int row1, int col1, int row2, int col2, bool inner)
{
    if (!calc || !calc->sheet.is()) return QC_ERR_STATE;
    return Guarded(calc, "border", [&] {
        css::table::TableBorder2 border;
        border.TopLine = border.BottomLine = border.LeftLine = border.RightLine = ThinBlack();
        border.IsTopLineValid = border.IsBottomLineValid = border.IsLeftLineValid = border.IsRightLineValid = true;
        border.HorizontalLine = border.VerticalLine = ThinBlack();
        border.IsHorizontalLineValid = border.IsVerticalLineValid = inner;
        border.IsDistanceValid = false;
        Reference<css::beans::XPropertySet> props(Range(calc, row1, col1, row2, col2), UNO_QUERY_THROW);
        props->setPropertyValue("TableBorder2", Any(border));
        return QC_OK;
    });
}

int SetDocument(QuorvanCalc* calc, const Reference<css::lang::XComponent>& component, const std::string& name)
{
    if (!component.is()) throw css::uno::RuntimeException("the office could not load " + Ustr(name.c_str()));
    Reference<css::sheet::XSpreadsheetDocument> sheets(component, css::uno::UNO_QUERY);
    if (!sheets.is()) {
        Reference<css::util::XCloseable>(component, UNO_QUERY_THROW)->close(true);
        throw css::uno::RuntimeException(Ustr(name.c_str()) + " is not a spreadsheet");
    }
    calc->document = component;
    calc->sheet.clear();
    return QC_OK;
}

// Loads a file hidden, with macros off, with one more load property.
int OpenFile(QuorvanCalc* calc, const char* path, const css::beans::PropertyValue& property)
{
    if (!calc || !calc->desktop.is()) return QC_ERR_STATE;
    const std::string name = path ? path : "";
    return Guarded(calc, "open", [&] {
        if (::access(name.c_str(), R_OK) != 0)
            throw css::uno::RuntimeException(Ustr(name.c_str()) + " cannot be read: " + Ustr(std::strerror(errno)));
        Reference<css::frame::XComponentLoader> loader(calc->desktop, UNO_QUERY_THROW);
        const Sequence<css::beans::PropertyValue> args =
            Properties({Property("Hidden", Any(true)), property,
                        Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE))});
        return SetDocument(calc, loader->loadComponentFromURL(FileUrl(path), "_blank", 0, args), name);
    });
}

// "A" to "Z", "AA" and on: the letters of a 1-based column.
std::string ColumnName(int column)
{
    std::string name;
    for (; column > 0; column = (column - 1) / 26) name.insert(name.begin(), char('A' + (column - 1) % 26));
    return name;
}

// rows x cols texts as a CSV file of its own (mode 0600) in folder, every field
// quoted; removed with the object.
class CsvFile
{
public:
    CsvFile(const std::string& folder, int rows, int cols, const char* const* texts)
    {
        if (folder.empty()) throw css::uno::RuntimeException("the session has no profile folder");
        m_path = folder + "/cells-XXXXXX.csv";
        const int fd = ::mkstemps(m_path.data(), 4);
        if (fd < 0) throw css::uno::RuntimeException("no file for the cells: " + Ustr(std::strerror(errno)));
        std::string text;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                text += c > 0 ? ",\"" : "\"";
                // Each quote doubled; the runs between quotes go in whole.
                for (const char* t = texts[static_cast<size_t>(r) * cols + c]; t && *t;) {
                    const char* quote = std::strchr(t, '"');
                    const char* end = quote ? quote + 1 : t + std::strlen(t);
                    text.append(t, size_t(end - t));
                    if (quote) text += '"';
                    t = end;
                }
                text += '"';
            }
            text += '\n';
        }
        const bool written = WriteAll(fd, text);
        ::close(fd);
        if (!written) {
            ::unlink(m_path.c_str());
            throw css::uno::RuntimeException("the cells could not be written: " + Ustr(std::strerror(errno)));
        }
    }
    ~CsvFile() { ::unlink(m_path.c_str()); }
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    static bool WriteAll(int fd, const std::string& text)
    {
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }
    std::string m_path;
};

}  // namespace

extern "C" {

int quorvan_calc_api_version(void) { return QUORVAN_CALC_API_VERSION; }

QuorvanCalc* quorvan_calc_create(void)
{
    try {
        return new QuorvanCalc;
    } catch (...) {
        return nullptr;
    }
}

const char* quorvan_calc_error(const QuorvanCalc* calc) { return calc ? calc->error.c_str() : "no session"; }

int quorvan_calc_start(QuorvanCalc* calc, const char* soffice, int timeoutMs)
{
    if (!calc) return QC_ERR_STATE;
    if (calc->pid > 0) {
        calc->error = "the office is already started";
        return QC_ERR_STATE;
    }
    calc->error.clear();
    if (timeoutMs > 0) calc->timeoutMs = timeoutMs;
    calc->starting = true;
    struct Started
    {
        QuorvanCalc* calc;
        ~Started() { calc->starting = false; }
    } started{calc};

    const Reference<css::uno::XComponentContext> local = LocalContext(calc->error);
    if (!local.is()) return QC_ERR_RUNTIME;

    const std::string program = (soffice && *soffice) ? soffice : kDefaultSoffice;
    if (::access(program.c_str(), X_OK) != 0) {
        calc->error = "the office program " + program + " cannot be run: " + std::strerror(errno);
        return QC_ERR_OFFICE;
    }

    // From the profile to the process group, quorvan_calc_end waits: it finds both or neither.
    std::unique_lock life(calc->life);
    if (calc->ended) {
        calc->error = "the office was ended";
        return QC_ERR_OFFICE;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string tempRoot = tmp && *tmp ? tmp : "/tmp";
    RemoveProfilesOfEndedPrograms(tempRoot);
    // The profile carries the program's process id, so that a later start can tell whose it is.
    std::string pattern = tempRoot + "/" + kProfilePrefix + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!::mkdtemp(dir.data())) {
        calc->error = "no temporary profile folder: " + std::string(std::strerror(errno));
        return QC_ERR_OFFICE;
    }
    calc->profileDir = dir.data();

    static std::atomic<int> counter{0};
    const std::string pipe = "quorvan-calc-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                             calc->profileDir.substr(calc->profileDir.size() - 6);
    std::string profileUrl;
    try {
        profileUrl = Utf8(FileUrl(calc->profileDir.c_str()));
    } catch (const css::uno::Exception& e) {
        calc->error = Utf8(e.Message);
        return QC_ERR_OFFICE;
    }

    // Everything the child needs is built before fork: after it only exec is safe.
    std::vector<std::string> args = {program,
                                     "--headless",
                                     "--invisible",
                                     "--nologo",
                                     "--norestore",
                                     "--nodefault",
                                     "--nolockcheck",
                                     "-env:UserInstallation=" + profileUrl,
                                     "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
    env.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t child = ForkOnLastingThread([&] { RunOfficeWithWatchdog(parent, argv.data(), envp.data()); });
    if (child < 0) {
        calc->error = "the office could not be started: " + std::string(std::strerror(errno));
        life.unlock();
        calc->RemoveProfile();
        return QC_ERR_OFFICE;
    }
    ::setpgid(child, child);
    calc->reaped = false;
    calc->pid = child;
    life.unlock();
    calc->StartWatchdog();

    const OUString url = Ustr(("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext").c_str());
    const auto until = Clock::now() + std::chrono::milliseconds(calc->timeoutMs);
    try {
        Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
        for (;;) {
            int status = 0;
            if (calc->WaitForExit(0, &status)) {
                calc->error = "the office ended before answering (" + program + ", status " +
                              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
                break;
            }
            try {
                calc->remote.set(resolver->resolve(url), UNO_QUERY_THROW);
                break;
            } catch (const css::connection::NoConnectException&) {}
            if (Clock::now() >= until) {
                calc->error = "the office did not answer in time";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (calc->remote.is()) {
            calc->Arm(calc->timeoutMs);
            calc->desktop = css::frame::Desktop::create(calc->remote);
            calc->Disarm();
        }
    } catch (const css::uno::Exception& e) {
        calc->Disarm();
        calc->error = "the office could not be reached: " + Utf8(e.Message);
    }
    if (!calc->desktop.is()) {
        calc->ReleaseReferences();
        calc->KillOffice();
        calc->WaitForExit(5000);
        return QC_ERR_OFFICE;
    }
    return QC_OK;
}

int quorvan_calc_ping(QuorvanCalc* calc, int timeoutMs)
{
    if (!calc) return QC_ERR_STATE;
    if (calc->pid <= 0 || !calc->desktop.is() || calc->WaitForExit(0)) {
        calc->error = "the office is not running";
        return QC_ERR_OFFICE;
    }
    const int timeout = calc->timeoutMs;
    calc->timeoutMs = timeoutMs > 0 ? timeoutMs : timeout;
    const int result = Guarded(
        calc, "ping",
        [&] {
            calc->desktop->getCurrentComponent();
            return QC_OK;
        },
        QC_ERR_OFFICE);
    calc->timeoutMs = timeout;
    if (result != QC_OK) {
        calc->KillOffice();
        calc->WaitForExit(5000);
    }
    return result;
}

int quorvan_calc_end(QuorvanCalc* calc, int graceMs)
{
    if (!calc) return QC_ERR_STATE;
    pid_t pid;
    {
        std::lock_guard lock(calc->life);
        calc->ended = true;
        pid = calc->pid;
    }
    graceMs = std::max(graceMs, 0);
    const auto until = Clock::now() + std::chrono::milliseconds(graceMs);
    if (pid > 0 && !calc->reaped) {
        // Over UNO only when no other thread talks to the office.
        if (!calc->starting && calc->calls == 0 && calc->desktop.is()) {
            const int timeout = calc->timeoutMs;
            calc->timeoutMs = std::max(graceMs, 1);
            Guarded(calc, "terminate", [&] {
                calc->desktop->terminate();
                return QC_OK;
            });
            calc->timeoutMs = timeout;
            calc->ReleaseReferences();
        } else {
            ::kill(-pid, SIGTERM);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (!calc->WaitForExit(static_cast<int>(std::max<long long>(left, 0)))) {
            calc->KillOffice();
            calc->WaitForExit(5000);
        }
        for (int i = 0; i < 100 && GroupAlive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    calc->RemoveProfile();
    return QC_OK;
}

int quorvan_calc_open(QuorvanCalc* calc, const char* path)
{
    return OpenFile(calc, path, Property("FilterName", Any(OUString("MS Excel 97"))));
}

int quorvan_calc_open_readonly(QuorvanCalc* calc, const char* path)
{
    // No filter named: the office's type detection picks it.
    return OpenFile(calc, path, Property("ReadOnly", Any(true)));
}

int quorvan_calc_new(QuorvanCalc* calc)
{
    if (!calc || !calc->desktop.is()) return QC_ERR_STATE;
    return Guarded(calc, "new document", [&] {
        Reference<css::frame::XComponentLoader> loader(calc->desktop, UNO_QUERY_THROW);
        const Sequence<css::beans::PropertyValue> args = Properties({Property("Hidden", Any(true))});
        return SetDocument(calc, loader->loadComponentFromURL("private:factory/scalc", "_blank", 0, args),
                           "a new spreadsheet");
    });
}

int quorvan_calc_select_sheet(QuorvanCalc* calc, int index)
{
    if (!calc || !calc->document.is()) return QC_ERR_STATE;
    return Guarded(calc, "select sheet", [&] {
        Reference<css::sheet::XSpreadsheetDocument> doc(calc->document, UNO_QUERY_THROW);
        Reference<css::container::XIndexAccess> sheets(doc->getSheets(), UNO_QUERY_THROW);
        if (index < 1 || index > sheets->getCount())
            throw css::uno::RuntimeException("the workbook has no sheet " + OUString::number(index));
        calc->sheet.set(sheets->getByIndex(index - 1), UNO_QUERY_THROW);
        return QC_OK;
    });
}

int quorvan_calc_set_text(QuorvanCalc* calc, int row, int col, const char* text)
{
    if (!calc || !calc->sheet.is()) return QC_ERR_STATE;
    return Guarded(calc, "set text", [&] {
        Reference<css::text::XText>(Cell(calc, row, col), UNO_QUERY_THROW)->setString(Ustr(text));
        return QC_OK;
    });
}

int quorvan_calc_set_texts(QuorvanCalc* calc, int row, int col, int rows, int cols, const char* const* texts)
{
    if (!calc || !calc->sheet.is() || !calc->document.is()) return QC_ERR_STATE;
    if (rows <= 0 || cols <= 0) return QC_OK;
    std::string folder;
    {
        std::lock_guard lock(calc->life);
        folder = calc->profileDir;
    }
    return Guarded(calc, "set texts", [&] {
        // The office's own CSV reader, every column as text, takes a block in
        // about two thirds of the time that setDataArray needs for the same
        // strings sent over the bridge; the cells come out the same. The file
        // lies in the session's private profile folder only while it is read.
        const CsvFile csv(folder, rows, cols, texts);
        Reference<css::sheet::XCellRangeAddressable> place(Range(calc, row, col, row, col), UNO_QUERY_THROW);
        css::table::CellAddress at;
        at.Sheet = place->getRangeAddress().Sheet;
        at.Column = col - 1;
        at.Row = row - 1;
        std::string options = "44,34,76,1,";
        for (int c = 1; c <= cols; ++c) options += (c > 1 ? "/" : "") + std::to_string(c) + "/2";
        Reference<css::beans::XPropertySet> document(calc->document, UNO_QUERY_THROW);
        Reference<css::sheet::XAreaLinks> links(document->getPropertyValue("AreaLinks"), UNO_QUERY_THROW);
        Reference<css::container::XIndexAccess> linkList(links, UNO_QUERY_THROW);
        const sal_Int32 before = linkList->getCount();
        links->insertAtPosition(at, FileUrl(csv.Path().c_str()),
                                Ustr(("A1:" + ColumnName(cols) + std::to_string(rows)).c_str()),
                                "Text - txt - csv (StarCalc)", Ustr(options.c_str()));
        // The cells stay; the link to the file, gone in a moment, does not.
        for (sal_Int32 i = linkList->getCount(); i-- > before;) links->removeByIndex(i);
        return QC_OK;
    });
}

int quorvan_calc_border_around(QuorvanCalc* calc, int row1, int col1, int row2, int col2)
{
    return SetBorder(calc, row1, col1, row2, col2, false);
}

int quorvan_calc_border_grid(QuorvanCalc* calc, int row1, int col1, int row2, int col2)
{
    return SetBorder(calc, row1, col1, row2, col2, true);
}

int quorvan_calc_set_bold(QuorvanCalc* calc, int row1, int col1, int row2, int col2)
{
    if (!calc || !calc->sheet.is()) return QC_ERR_STATE;
    return Guarded(calc, "bold", [&] {
        Reference<css::beans::XPropertySet> props(Range(calc, row1, col1, row2, col2), UNO_QUERY_THROW);
        // Chinese text takes the Asian font attributes.
        for (const char* name : {"CharWeight", "CharWeightAsian", "CharWeightComplex"})
            props->setPropertyValue(OUString::createFromAscii(name), Any(css::awt::FontWeight::BOLD));
        return QC_OK;
    });
}

int quorvan_calc_set_column_width(QuorvanCalc* calc, int col, int width)
{
    if (!calc || !calc->sheet.is()) return QC_ERR_STATE;
    return Guarded(calc, "column width", [&] {
        if (col < 1) throw css::uno::RuntimeException("bad column");
        Reference<css::table::XColumnRowRange> range(calc->sheet, UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> column(range->getColumns()->getByIndex(col - 1), UNO_QUERY_THROW);
        column->setPropertyValue("Width", Any(static_cast<sal_Int32>(width)));
        return QC_OK;
    });
}

int quorvan_calc_save(QuorvanCalc* calc)
{
    if (!calc || !calc->document.is()) return QC_ERR_STATE;
    return Guarded(calc, "save", [&] {
        Reference<css::frame::XStorable>(calc->document, UNO_QUERY_THROW)->store();
        return QC_OK;
    });
}

int quorvan_calc_save_as(QuorvanCalc* calc, const char* path)
{
    if (!calc || !calc->document.is()) return QC_ERR_STATE;
    return Guarded(calc, "save as", [&] {
        const Sequence<css::beans::PropertyValue> args =
            Properties({Property("FilterName", Any(OUString("MS Excel 97"))), Property("Overwrite", Any(true))});
        Reference<css::frame::XStorable>(calc->document, UNO_QUERY_THROW)->storeToURL(FileUrl(path), args);
        return QC_OK;
    });
}

int quorvan_calc_close_document(QuorvanCalc* calc)
{
    if (!calc) return QC_ERR_STATE;
    if (!calc->document.is()) return QC_OK;
    const int result = Guarded(calc, "close", [&] {
        Reference<css::util::XCloseable> closeable(calc->document, css::uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else
            calc->document->dispose();
        return QC_OK;
    });
    calc->sheet.clear();
    calc->document.clear();
    return result;
}

int quorvan_calc_quit(QuorvanCalc* calc)
{
    if (!calc) return QC_ERR_STATE;
    if (calc->pid <= 0 || calc->reaped) {
        calc->ReleaseReferences();
        return QC_OK;
    }
    if (calc->desktop.is()) {
        Guarded(calc, "terminate", [&] {
            calc->desktop->terminate();
            return QC_OK;
        });
    }
    calc->ReleaseReferences();
    if (!calc->WaitForExit(calc->timeoutMs)) {
        calc->error = "the office did not end in time and was killed";
        calc->KillOffice();
        calc->WaitForExit(5000);
        return QC_ERR_OFFICE;
    }
    calc->error.clear();
    return QC_OK;
}

void quorvan_calc_destroy(QuorvanCalc* calc)
{
    if (!calc) return;
    if (calc->pid > 0 && !calc->reaped) {
        // Ask the office to go; a refusal or no answer gets it killed.
        const int timeout = calc->timeoutMs;
        calc->timeoutMs = std::min(timeout, 10000);
        quorvan_calc_close_document(calc);
        quorvan_calc_quit(calc);
        calc->timeoutMs = timeout;
    }
    calc->ReleaseReferences();
    calc->KillOffice();
    calc->WaitForExit(5000);
    calc->StopWatchdog();
    calc->RemoveProfile();
    delete calc;
}

int quorvan_calc_cell(QuorvanCalc* calc, int row, int col, char* buf, int size)
{
    if (!calc || !calc->sheet.is()) return -1;
    int kind = -1;
    const int result = Guarded(calc, "read cell", [&] {
        Reference<css::table::XCell> cell = Cell(calc, row, col);
        switch (cell->getType()) {
        case css::table::CellContentType_EMPTY: kind = QC_CELL_EMPTY; break;
        case css::table::CellContentType_VALUE: kind = QC_CELL_VALUE; break;
        case css::table::CellContentType_TEXT: kind = QC_CELL_TEXT; break;
        default: kind = QC_CELL_FORMULA; break;
        }
        const std::string text = Utf8(Reference<css::text::XText>(cell, UNO_QUERY_THROW)->getString());
        if (buf && size > 0) {
            const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
            std::memcpy(buf, text.data(), n);
            buf[n] = '\0';
        }
        return QC_OK;
    });
    return result == QC_OK ? kind : -1;
}

int quorvan_calc_cell_borders(QuorvanCalc* calc, int row, int col, int widths[4], int colors[4])
{
    if (!calc || !calc->sheet.is()) return QC_ERR_STATE;
    return Guarded(calc, "read borders", [&] {
        Reference<css::beans::XPropertySet> props(Cell(calc, row, col), UNO_QUERY_THROW);
        const char* names[4] = {"TopBorder2", "BottomBorder2", "LeftBorder2", "RightBorder2"};
        for (int i = 0; i < 4; ++i) {
            css::table::BorderLine2 line;
            props->getPropertyValue(OUString::createFromAscii(names[i])) >>= line;
            widths[i] = line.LineWidth ? line.LineWidth : line.OuterLineWidth + line.InnerLineWidth + line.LineDistance;
            colors[i] = static_cast<int>(line.Color & 0xffffff);
        }
        return QC_OK;
    });
}

int quorvan_calc_cell_bold(QuorvanCalc* calc, int row, int col)
{
    if (!calc || !calc->sheet.is()) return -1;
    float weight = 0;
    const int result = Guarded(calc, "read weight", [&] {
        Reference<css::beans::XPropertySet>(Cell(calc, row, col), UNO_QUERY_THROW)->getPropertyValue("CharWeight") >>=
            weight;
        return QC_OK;
    });
    return result == QC_OK ? (weight >= css::awt::FontWeight::BOLD ? 1 : 0) : -1;
}

int quorvan_calc_used_area(QuorvanCalc* calc, int* lastRow, int* lastCol)
{
    if (!calc || !calc->sheet.is()) return QC_ERR_STATE;
    return Guarded(calc, "used area", [&] {
        Reference<css::sheet::XSheetCellCursor> cursor = calc->sheet->createCursor();
        Reference<css::sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        const css::table::CellRangeAddress address =
            Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        if (lastRow) *lastRow = address.EndRow + 1;
        if (lastCol) *lastCol = address.EndColumn + 1;
        return QC_OK;
    });
}

int quorvan_calc_read_sheet(QuorvanCalc* calc, int index, int* rows, int* cols, char** texts)
{
    if (!calc || !calc->document.is() || !rows || !cols || !texts) return QC_ERR_STATE;
    *rows = *cols = 0;
    *texts = nullptr;
    return Guarded(calc, "read sheet", [&] {
        Reference<css::sheet::XSpreadsheetDocument> doc(calc->document, UNO_QUERY_THROW);
        Reference<css::container::XIndexAccess> sheets(doc->getSheets(), UNO_QUERY_THROW);
        if (index < 1 || index > sheets->getCount())
            throw css::uno::RuntimeException("the workbook has no sheet " + OUString::number(index));
        Reference<css::sheet::XSpreadsheet> sheet(sheets->getByIndex(index - 1), UNO_QUERY_THROW);
        Reference<css::sheet::XSheetCellCursor> cursor = sheet->createCursor();
        Reference<css::sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
        const css::table::CellRangeAddress end =
            Reference<css::sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
        Reference<css::table::XCellRange> range(sheet, UNO_QUERY_THROW);
        const Sequence<Sequence<Any>> data =
            Reference<css::sheet::XCellRangeData>(range->getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow),
                                                  UNO_QUERY_THROW)
                ->getDataArray();
        std::string block;
        for (const Sequence<Any>& row : data) {
            for (const Any& cell : row) {
                OUString text;
                double number = 0;
                if (cell >>= text) {
                    block += Utf8(text);
                } else if (cell >>= number) {
                    char digits[64];
                    const auto written = std::to_chars(digits, digits + sizeof digits, number);
                    block.append(digits, written.ptr);
                }
                block.push_back('\0');
            }
        }
        char* copy = static_cast<char*>(std::malloc(block.size() ? block.size() : 1));
        if (!copy) throw std::bad_alloc();
        std::memcpy(copy, block.data(), block.size());
        *texts = copy;
        *rows = end.EndRow + 1;
        *cols = end.EndColumn + 1;
        return QC_OK;
    });
}

void quorvan_calc_free(void* block) { std::free(block); }

}  // extern "C"
