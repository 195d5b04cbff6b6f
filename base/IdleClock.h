#pragma once
#include <QEvent>

#include <chrono>
#include <functional>

// How long the operator has left the program alone, against the minutes after
// which the desk locks. The time source is the steady clock unless one is
// given (the tests move their own).
class CIdleClock
{
public:
    using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

    // limit 0: never due.
    explicit CIdleClock(std::chrono::minutes limit, TimeSource now = {});

    std::chrono::minutes Limit() const { return m_limit; }
    void SetLimit(std::chrono::minutes limit) { m_limit = limit; }
    void SetTimeSource(TimeSource now);

    // Input came: the idle time starts again from now.
    void NoteInput();
    // Whether the limit has passed since the last input.
    bool Due() const;
    // How long until Due at the earliest; zero when it is; the longest duration when never.
    std::chrono::milliseconds Remaining() const;

private:
    std::chrono::minutes m_limit;
    TimeSource m_now;
    std::chrono::steady_clock::time_point m_lastInput;
};

// Whether the event is the operator's own input to count as activity: keys, buttons,
// the wheel, touch and pen as the window system delivered them (not those the
// program sends itself, nor repaints, timers, focus or window changes). Mouse
// moves and an input method's text need their event's contents: the caller judges them.
bool IsOperatorInput(const QEvent& event);
