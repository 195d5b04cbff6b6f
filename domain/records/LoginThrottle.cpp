#include "domain/records/LoginThrottle.h"

#include "data/DbAction.h"
#include "data/DbConnection.h"
#include "data/DbTransaction.h"
#include "data/FieldValue.h"
#include "data/ResultRows.h"
#include "domain/records/AuditTrail.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr int kFreeFailures = 4;  // the wait starts with the fifth
constexpr int kFirstWaitSeconds = 30;
constexpr int kLongestWaitSeconds = 900;

int WaitAfter(int failures)
{
    if (failures <= kFreeFailures) return 0;
    int seconds = kFirstWaitSeconds;
    for (int n = kFreeFailures + 1; n < failures && seconds < kLongestWaitSeconds; ++n) seconds *= 2;
    return std::min(seconds, kLongestWaitSeconds);
}

using TimePoint = std::chrono::system_clock::time_point;

QString TimeText(TimePoint t)
{
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

std::optional<TimePoint> TimeOf(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return TimePoint(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

// The name as typed and the count; the typed password never.
AuditEntry FailureEntry(const QString& name, int failures)
{
    return {kAuditLoginFailed, QStringLiteral("操作用户"), QStringLiteral("用户名=") + name, std::nullopt,
            QStringLiteral("{\"失败次数\":%1}").arg(failures)};
}

}  // namespace

CLoginThrottle::CLoginThrottle(CDbConnection* connection, Clock clock)
    : m_pConnection(connection),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); }))
{}

std::optional<CLoginThrottle::Record> CLoginThrottle::Read(const QString& name)
{
    if (const auto it = m_records.find(name); it != m_records.end()) return it->second;
    if (!m_pConnection) return std::nullopt;
    CQuietFaults quiet(*m_pConnection);
    const auto rows = m_pConnection->Query(QStringLiteral("select 失败次数,最后失败时间 from 登录限制 where 用户名=?"),
                                           {TextParam(name)});
    if (!rows || rows->RowCount() == 0) return std::nullopt;
    bool ok = false;
    Record record;
    record.failures = VariantToInt(rows->Value(0, 0), &ok);
    const std::optional<TimePoint> last = TimeOf(VariantToText(rows->Value(0, 1)));
    // A row the program did not write counts as the longest wait from now.
    if (!ok || !last) return Record{kFreeFailures + 10, m_clock()};
    record.last = *last;
    return record;
}

bool CLoginThrottle::Store(const QString& name, const Record& record)
{
    if (!m_pConnection) return false;
    CQuietFaults quiet(*m_pConnection);
    CDbTransaction transaction(*m_pConnection, CDbTransaction::Failures::Quiet);
    if (!transaction.IsActive() || !transaction.LockTable(kThrottleTable)) return false;
    const StatementParams values{NumberParam(QString::number(record.failures)), TextParam(TimeText(record.last)),
                                 TextParam(name)};
    const auto rows = m_pConnection->Query(QStringLiteral("select 1 from 登录限制 where 用户名=?"), {TextParam(name)});
    if (!rows) return false;
    const bool stored =
        rows->RowCount() > 0
            ? m_pConnection->ExecuteQuietly(
                  QStringLiteral("update 登录限制 set 失败次数=?, 最后失败时间=? where 用户名=?"), values)
            : m_pConnection->ExecuteQuietly(
                  QStringLiteral("insert into 登录限制 (失败次数,最后失败时间,用户名) values (?,?,?)"), values);
    return stored && AppendAuditEntry(*m_pConnection, FailureEntry(name, record.failures)) && transaction.Commit();
}

int CLoginThrottle::SecondsToWait(const QString& name)
{
    const std::optional<Record> record = Read(name);
    if (!record) return 0;
    const auto wait = std::chrono::seconds(WaitAfter(record->failures));
    // A clock set back since the failure does not lengthen the wait.
    const auto left = std::min<std::chrono::system_clock::duration>(record->last + wait - m_clock(), wait);
    if (left <= std::chrono::system_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

void CLoginThrottle::Failed(const QString& name)
{
    Record record = Read(name).value_or(Record{});
    ++record.failures;
    record.last = m_clock();
    if (Store(name, record)) {
        m_records.erase(name);
        return;
    }
    m_records[name] = record;
    // Without the table the failure is still logged, when the log can take it.
    if (m_pConnection) {
        CQuietFaults quiet(*m_pConnection);
        AppendAuditEntry(*m_pConnection, FailureEntry(name, record.failures));
    }
}

void CLoginThrottle::Succeeded(const QString& name)
{
    m_records.erase(name);
    if (!m_pConnection) return;
    CQuietFaults quiet(*m_pConnection);
    m_pConnection->ExecuteQuietly(QStringLiteral("delete from 登录限制 where 用户名=?"), {TextParam(name)});
}
