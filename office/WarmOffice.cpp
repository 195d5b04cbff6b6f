#include "office/WarmOffice.h"

#include "office/CalcSession.h"

#include <QCoreApplication>

#include <chrono>

namespace {

CWarmOffice* g_pCurrent = nullptr;

}  // namespace

CWarmOffice::CWarmOffice() { g_pCurrent = this; }

CWarmOffice::~CWarmOffice()
{
    End();
    if (g_pCurrent == this) g_pCurrent = nullptr;
}

CWarmOffice* CWarmOffice::Current() { return g_pCurrent; }

void CWarmOffice::Start()
{
    if (m_state != State::Idle) return;
    m_session = std::make_unique<CCalcSession>();
    m_bWorkerDone = false;
    m_bLoaded = m_bStop = false;
    m_bEndedWhileLent = false;
    CCalcSession* session = m_session.get();
    m_worker = std::thread([this, session] {
        int rc = session->Load();
        if (rc == QC_OK) {
            {
                std::lock_guard lock(m_mutex);
                if (m_bStop)
                    rc = QC_ERR_OFFICE;
                else
                    m_bLoaded = true;
            }
            if (rc == QC_OK) rc = session->Start();
        }
        m_nStartResult = rc;
        m_bWorkerDone = true;
    });
    m_state = State::Starting;
}

void CWarmOffice::FinishStart()
{
    if (m_state != State::Starting) return;
    // The export's progress window stays painted meanwhile.
    while (m_state == State::Starting && !m_bWorkerDone) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_state != State::Starting) return;  // ended meanwhile
    m_worker.join();
    if (m_nStartResult == QC_OK) {
        m_state = State::Ready;
    } else {
        m_session.reset();  // ends whatever was started
        m_state = State::Idle;
    }
}

CCalcSession* CWarmOffice::Take(int& rc)
{
    if (m_state == State::Lent) {
        rc = QC_ERR_STATE;
        return nullptr;
    }
    FinishStart();
    if (m_state == State::Ready && m_session->Ping(kPingTimeoutMs) != QC_OK) {
        // Killed or hanging: Ping ended it; a new one takes its place.
        m_session.reset();
        m_state = State::Idle;
    }
    if (m_state == State::Idle) {
        Start();
        FinishStart();
    }
    if (m_state != State::Ready) {
        rc = m_nStartResult;
        return nullptr;
    }
    rc = QC_OK;
    m_state = State::Lent;
    return m_session.get();
}

void CWarmOffice::HandBack(CCalcSession* session)
{
    if (m_state != State::Lent || !session || session != m_session.get()) return;
    if (m_bEndedWhileLent) {
        m_session.reset();
        m_state = State::Idle;
        return;
    }
    session->CloseDocument();
    m_state = State::Ready;
}

void CWarmOffice::End(int graceMs)
{
    switch (m_state) {
    case State::Idle: return;
    case State::Starting: {
        bool loaded;
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
            loaded = m_bLoaded;
        }
        // Once loaded, the session may be ended while it starts: the start then fails.
        if (loaded) m_session->End(graceMs);
        m_state = State::Idle;
        m_worker.join();
        m_session->End(graceMs);  // in case it had started just before
        m_session.reset();
    }
        return;
    case State::Ready:
        m_session->End(graceMs);
        m_session.reset();
        m_state = State::Idle;
        return;
    case State::Lent:
        // An export is under way; its calls now fail, and the session goes when it is handed back.
        m_session->End(graceMs);
        m_bEndedWhileLent = true;
        return;
    }
}
