#include "office/CalcSession.h"

#include "base/WorkFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

// The plugin's entry points, resolved once per process.
struct CalcPluginApi
{
    decltype(&quorvan_calc_api_version) api_version;
    decltype(&quorvan_calc_create) create;
    decltype(&quorvan_calc_destroy) destroy;
    decltype(&quorvan_calc_error) error;
    decltype(&quorvan_calc_start) start;
    decltype(&quorvan_calc_open) open;
    decltype(&quorvan_calc_new) new_document;
    decltype(&quorvan_calc_select_sheet) select_sheet;
    decltype(&quorvan_calc_set_text) set_text;
    decltype(&quorvan_calc_set_texts) set_texts;
    decltype(&quorvan_calc_border_around) border_around;
    decltype(&quorvan_calc_border_grid) border_grid;
    decltype(&quorvan_calc_set_bold) set_bold;
    decltype(&quorvan_calc_set_column_width) set_column_width;
    decltype(&quorvan_calc_save) save;
    decltype(&quorvan_calc_save_as) save_as;
    decltype(&quorvan_calc_close_document) close_document;
    decltype(&quorvan_calc_quit) quit;
    decltype(&quorvan_calc_ping) ping;
    decltype(&quorvan_calc_end) end;
    decltype(&quorvan_calc_cell) cell;
    decltype(&quorvan_calc_cell_borders) cell_borders;
    decltype(&quorvan_calc_cell_bold) cell_bold;
    decltype(&quorvan_calc_used_area) used_area;
    decltype(&quorvan_calc_open_readonly) open_readonly;
    decltype(&quorvan_calc_read_sheet) read_sheet;
    decltype(&quorvan_calc_free) free_block;
};

namespace {

// Loads the plugin at pathOrEmpty (once per path); null with the reason in error.
const CalcPluginApi* LoadApi(const QString& path, QString& error)
{
    // The office may be started on a worker thread while an export loads on the GUI thread.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static QString loadedPath;
    static CalcPluginApi api;
    static bool loaded = false;
    if (loaded && loadedPath == path) return &api;

    QLibrary library(path);
    // The office's libraries stay loaded for the life of the process: the UNO
    // runtime does not come apart cleanly.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        error = library.errorString();
        return nullptr;
    }
    CalcPluginApi a{};
    bool ok = true;
    auto resolve = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(name));
        if (!fn) {
            ok = false;
            error = QStringLiteral("%1 has no %2").arg(path, QLatin1String(name));
        }
    };
    resolve(a.api_version, "quorvan_calc_api_version");
    resolve(a.create, "quorvan_calc_create");
    resolve(a.destroy, "quorvan_calc_destroy");
    resolve(a.error, "quorvan_calc_error");
    resolve(a.start, "quorvan_calc_start");
    resolve(a.open, "quorvan_calc_open");
    resolve(a.new_document, "quorvan_calc_new");
    resolve(a.select_sheet, "quorvan_calc_select_sheet");
    resolve(a.set_text, "quorvan_calc_set_text");
    resolve(a.set_texts, "quorvan_calc_set_texts");
    resolve(a.border_around, "quorvan_calc_border_around");
    resolve(a.border_grid, "quorvan_calc_border_grid");
    resolve(a.set_bold, "quorvan_calc_set_bold");
    resolve(a.set_column_width, "quorvan_calc_set_column_width");
    resolve(a.save, "quorvan_calc_save");
    resolve(a.save_as, "quorvan_calc_save_as");
    resolve(a.close_document, "quorvan_calc_close_document");
    resolve(a.quit, "quorvan_calc_quit");
    resolve(a.ping, "quorvan_calc_ping");
    resolve(a.end, "quorvan_calc_end");
    resolve(a.cell, "quorvan_calc_cell");
    resolve(a.cell_borders, "quorvan_calc_cell_borders");
    resolve(a.cell_bold, "quorvan_calc_cell_bold");
    resolve(a.used_area, "quorvan_calc_used_area");
    resolve(a.open_readonly, "quorvan_calc_open_readonly");
    resolve(a.read_sheet, "quorvan_calc_read_sheet");
    resolve(a.free_block, "quorvan_calc_free");
    if (ok && a.api_version() != QUORVAN_CALC_API_VERSION) {
        ok = false;
        error = QStringLiteral("%1 has interface version %2, not %3")
                    .arg(path)
                    .arg(a.api_version())
                    .arg(QUORVAN_CALC_API_VERSION);
    }
    if (!ok) return nullptr;
    api = a;
    loadedPath = path;
    loaded = true;
    return &api;
}

QByteArray Utf8Path(const QString& path) { return QDir::toNativeSeparators(QDir(path).absolutePath()).toUtf8(); }

}  // namespace

CCalcSession::CCalcSession() = default;

CCalcSession::~CCalcSession()
{
    if (m_calc) {
        QuorvanCalc* calc = m_calc;
        const CalcPluginApi* api = m_api;
        Run([&] {
            api->destroy(calc);
            return QC_OK;
        });
    }
}

QString CCalcSession::PluginPath()
{
    const QString path = qEnvironmentVariable("QUORVAN_CALC_PLUGIN");
    if (!path.isEmpty()) return path;
    return CalcPluginFile();
}

QString CCalcSession::SofficePath() { return qEnvironmentVariable("QUORVAN_SOFFICE"); }

template <class F>
int CCalcSession::Run(F&& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return work();
    // Off the GUI thread, so that the screen keeps painting while the office works.
    std::atomic<bool> done{false};
    int result = QC_ERR_STATE;
    std::thread worker([&] {
        result = work();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    return result;
}

int CCalcSession::Load()
{
    if (m_calc) return QC_OK;
    m_error.clear();
    m_api = LoadApi(PluginPath(), m_error);
    if (!m_api) return QC_ERR_RUNTIME;
    m_calc = m_api->create();
    if (!m_calc) {
        m_error = QStringLiteral("no session could be made");
        return QC_ERR_RUNTIME;
    }
    return QC_OK;
}

#define QC_CALL(expr)                                                            \
    do {                                                                         \
        if (!m_calc) return QC_ERR_STATE;                                        \
        const CalcPluginApi* api = m_api;                                        \
        QuorvanCalc* calc = m_calc;                                              \
        (void)api;                                                               \
        const int rc = Run([&] { return (expr); });                              \
        m_error = rc == QC_OK ? QString() : QString::fromUtf8(api->error(calc)); \
        return rc;                                                               \
    } while (false)

int CCalcSession::Start(int timeoutMs)
{
    const QByteArray soffice = SofficePath().toUtf8();
    bool overridden = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("QUORVAN_CALC_TIMEOUT_MS", &overridden);
    if (overridden && fromEnvironment > 0) timeoutMs = fromEnvironment;
    QC_CALL(api->start(calc, soffice.isEmpty() ? nullptr : soffice.constData(), timeoutMs));
}

int CCalcSession::Open(const QString& path)
{
    const QByteArray p = Utf8Path(path);
    QC_CALL(api->open(calc, p.constData()));
}

int CCalcSession::OpenReadOnly(const QString& path)
{
    const QByteArray p = Utf8Path(path);
    QC_CALL(api->open_readonly(calc, p.constData()));
}

int CCalcSession::ReadSheet(int index, int& rows, int& cols, QStringList& texts)
{
    rows = cols = 0;
    texts.clear();
    char* block = nullptr;
    const int result = [&]() -> int { QC_CALL(api->read_sheet(calc, index, &rows, &cols, &block)); }();
    if (result != QC_OK) return result;
    const qsizetype count = qsizetype(rows) * cols;
    texts.reserve(count);
    const char* at = block;
    for (qsizetype i = 0; i < count; ++i) {
        const size_t length = std::strlen(at);
        texts.append(QString::fromUtf8(at, qsizetype(length)));
        at += length + 1;
    }
    m_api->free_block(block);
    return QC_OK;
}

int CCalcSession::New() { QC_CALL(api->new_document(calc)); }

int CCalcSession::SelectSheet(int index) { QC_CALL(api->select_sheet(calc, index)); }

int CCalcSession::SetText(int row, int col, const QString& text)
{
    const QByteArray t = text.toUtf8();
    QC_CALL(api->set_text(calc, row, col, t.constData()));
}

int CCalcSession::SetTexts(int row, int col, int rows, int cols, const QStringList& texts)
{
    if (rows <= 0 || cols <= 0) return QC_OK;
    if (texts.size() != qsizetype(rows) * cols) {
        m_error = QStringLiteral("%1 texts for %2 x %3 cells").arg(texts.size()).arg(rows).arg(cols);
        return QC_ERR_STATE;
    }
    std::vector<QByteArray> utf8;
    utf8.reserve(texts.size());
    for (const QString& t : texts) utf8.push_back(t.toUtf8());
    std::vector<const char*> pointers;
    pointers.reserve(utf8.size());
    for (const QByteArray& t : utf8) pointers.push_back(t.constData());
    return SetTexts(row, col, rows, cols, pointers.data());
}

int CCalcSession::SetTexts(int row, int col, int rows, int cols, const char* const* utf8Texts)
{
    if (rows <= 0 || cols <= 0) return QC_OK;
    QC_CALL(api->set_texts(calc, row, col, rows, cols, utf8Texts));
}

int CCalcSession::BorderAround(int row1, int col1, int row2, int col2)
{
    QC_CALL(api->border_around(calc, row1, col1, row2, col2));
}

int CCalcSession::BorderGrid(int row1, int col1, int row2, int col2)
{
    QC_CALL(api->border_grid(calc, row1, col1, row2, col2));
}

int CCalcSession::SetBold(int row1, int col1, int row2, int col2)
{
    QC_CALL(api->set_bold(calc, row1, col1, row2, col2));
}

int CCalcSession::SetColumnWidth(int col, int width) { QC_CALL(api->set_column_width(calc, col, width)); }

int CCalcSession::Save() { QC_CALL(api->save(calc)); }

int CCalcSession::SaveAs(const QString& path)
{
    const QByteArray p = Utf8Path(path);
    QC_CALL(api->save_as(calc, p.constData()));
}

int CCalcSession::CloseDocument() { QC_CALL(api->close_document(calc)); }

int CCalcSession::Quit() { QC_CALL(api->quit(calc)); }

int CCalcSession::Ping(int timeoutMs) { QC_CALL(api->ping(calc, timeoutMs)); }

int CCalcSession::End(int graceMs)
{
    if (!m_calc) return QC_OK;
    // Not through QC_CALL: the error text may be written by a start under way.
    const CalcPluginApi* api = m_api;
    QuorvanCalc* calc = m_calc;
    return Run([&] { return api->end(calc, graceMs); });
}

CCalcSession::CellContent CCalcSession::Cell(int row, int col)
{
    CellContent content;
    if (!m_calc) return content;
    std::vector<char> buffer(64 * 1024);
    content.kind = Run([&] { return m_api->cell(m_calc, row, col, buffer.data(), int(buffer.size())); });
    if (content.kind >= 0)
        content.text = QString::fromUtf8(buffer.data());
    else
        m_error = QString::fromUtf8(m_api->error(m_calc));
    return content;
}

CCalcSession::Borders CCalcSession::CellBorders(int row, int col)
{
    Borders borders;
    if (!m_calc) return borders;
    borders.ok = Run([&] { return m_api->cell_borders(m_calc, row, col, borders.widths, borders.colors); }) == QC_OK;
    return borders;
}

int CCalcSession::CellBold(int row, int col)
{
    if (!m_calc) return -1;
    return Run([&] { return m_api->cell_bold(m_calc, row, col); });
}

bool CCalcSession::UsedArea(int& lastRow, int& lastCol)
{
    if (!m_calc) return false;
    return Run([&] { return m_api->used_area(m_calc, &lastRow, &lastCol); }) == QC_OK;
}
