#pragma once
#include <QString>

#include <chrono>
#include <functional>
#include <map>

// Slows down guessing at the login. Failures count per user name exactly as
// typed, for as long as the program runs. From the fifth failure in a row on,
// the name must wait after each one: 30 s after the fifth, doubling with every
// further failure up to 15 minutes. Other names are unaffected; a success
// starts the name's count afresh.
class CLoginThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The clock defaults to the steady system clock.
    explicit CLoginThrottle(Clock clock = {});

    // The whole seconds (rounded up) the name must still wait; 0 when it may try.
    int SecondsToWait(const QString& name) const;
    void Failed(const QString& name);
    void Succeeded(const QString& name);

    // The throttle of the running program.
    static CLoginThrottle& Program();

private:
    struct Record {
        int failures = 0;
        std::chrono::steady_clock::time_point until;
    };

    Clock m_clock;
    std::map<QString, Record> m_records;
};
