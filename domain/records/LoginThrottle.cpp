#include "domain/records/LoginThrottle.h"

#include <algorithm>

namespace {

constexpr int kFreeFailures = 4;      // the wait starts with the fifth
constexpr int kFirstWaitSeconds = 30;
constexpr int kLongestWaitSeconds = 900;

int WaitAfter(int failures)
{
    if (failures <= kFreeFailures) return 0;
    int seconds = kFirstWaitSeconds;
    for (int n = kFreeFailures + 1; n < failures && seconds < kLongestWaitSeconds; ++n) seconds *= 2;
    return std::min(seconds, kLongestWaitSeconds);
}

}  // namespace

CLoginThrottle::CLoginThrottle(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

int CLoginThrottle::SecondsToWait(const QString& name) const
{
    const auto it = m_records.find(name);
    if (it == m_records.end()) return 0;
    const auto left = it->second.until - m_clock();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

void CLoginThrottle::Failed(const QString& name)
{
    Record& record = m_records[name];
    ++record.failures;
    record.until = m_clock() + std::chrono::seconds(WaitAfter(record.failures));
}

void CLoginThrottle::Succeeded(const QString& name) { m_records.erase(name); }

CLoginThrottle& CLoginThrottle::Program()
{
    static CLoginThrottle throttle;
    return throttle;
}
