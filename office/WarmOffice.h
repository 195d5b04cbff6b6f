#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class CCalcSession;

// The office kept running for the exports of one program run. It is started on
// a worker thread when the first query screen opens, while the operator is
// still picking filters, and then stays: each export takes it, writes and
// closes its workbook and hands it back instead of quitting it. An office that
// no longer answers is dropped and a new one started for the export that finds
// it so. The application object owns the one instance; without one (tests,
// tools) every export starts and ends an office of its own.
//
// GUI thread only, except for the worker it starts itself.
class CWarmOffice
{
public:
    CWarmOffice();
    ~CWarmOffice();  // End()
    CWarmOffice(const CWarmOffice&) = delete;
    CWarmOffice& operator=(const CWarmOffice&) = delete;

    // The instance that exports take the office from; null when there is none.
    static CWarmOffice* Current();

    // Loads the plugin and starts the office on the worker thread, unless it runs
    // or is starting already. Shows no box: a failure is met by the next export.
    void Start();

    // The running office for one export. Waits, processing events, while it is
    // still starting; starts a new one when there is none or it no longer
    // answers. Null when none can run, with the QC_ERR_* code in rc.
    CCalcSession* Take(int& rc);
    // The office back after an export; a workbook still open is closed unsaved.
    void HandBack(CCalcSession* session);

    // Ends the office now (terminate; its process group killed when it still runs
    // after graceMs) and removes its profile. A later export starts a new one.
    void End(int graceMs = 1000);

    static constexpr int kPingTimeoutMs = 5000;

private:
    enum class State { Idle, Starting, Ready, Lent };
    void FinishStart();

    State m_state = State::Idle;
    std::unique_ptr<CCalcSession> m_session;
    bool m_bEndedWhileLent = false;

    std::thread m_worker;
    std::atomic<bool> m_bWorkerDone{false};
    int m_nStartResult = 0;
    std::mutex m_mutex;  // m_bLoaded and m_bStop, between the worker and End
    bool m_bLoaded = false;
    bool m_bStop = false;
};
