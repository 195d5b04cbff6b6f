#include "base/IdleClock.h"

CIdleClock::CIdleClock(std::chrono::minutes limit, TimeSource now) : m_limit(limit) { SetTimeSource(std::move(now)); }

void CIdleClock::SetTimeSource(TimeSource now)
{
    m_now = now ? std::move(now) : TimeSource([] { return std::chrono::steady_clock::now(); });
    NoteInput();
}

void CIdleClock::NoteInput() { m_lastInput = m_now(); }

bool CIdleClock::Due() const { return m_limit.count() > 0 && m_now() - m_lastInput >= m_limit; }

std::chrono::milliseconds CIdleClock::Remaining() const
{
    if (m_limit.count() <= 0) return std::chrono::milliseconds::max();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_lastInput + m_limit - m_now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

bool IsOperatorInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress: return event.spontaneous();
    default: return false;
    }
}
