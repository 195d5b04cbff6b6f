#pragma once
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

class CDbConnection;

// Slows down guessing at the login. Failures count per user name exactly as
// typed. From the fifth failure in a row on, the name must wait after each one:
// 30 s after the fifth, doubling with every further failure up to 15 minutes.
// Other names are unaffected; a success starts the name's count afresh.
//
// The counts are kept in the database (登录限制: 用户名, 失败次数, 最后失败时间 in
// UTC), so that neither a restart nor another desk starts them afresh, and each
// failure leaves a "登录失败" row in 操作日志 (the name, never the password).
// Where the database cannot keep them (a database from before that table that
// cannot be upgraded, a failed write), the running program keeps them.
class CLoginThrottle
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The clock defaults to the system clock; without a connection the counts
    // live only as long as the object.
    explicit CLoginThrottle(CDbConnection* connection = nullptr, Clock clock = {});

    // The whole seconds (rounded up) the name must still wait; 0 when it may try.
    int SecondsToWait(const QString& name);
    void Failed(const QString& name);
    void Succeeded(const QString& name);

private:
    struct Record
    {
        int failures = 0;
        std::chrono::system_clock::time_point last;
    };
    std::optional<Record> Read(const QString& name);
    bool Store(const QString& name, const Record& record);

    CDbConnection* m_pConnection;
    Clock m_clock;
    std::map<QString, Record> m_records;  // the names the database could not keep
};

inline const QString kThrottleTable = QStringLiteral("登录限制");
inline const QString kAuditLoginFailed = QStringLiteral("登录失败");
