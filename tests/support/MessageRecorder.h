#pragma once
#include "base/MessagePresenter.h"

#include <QStringList>

#include <deque>
#include <vector>

// Replaces the message presenter for its lifetime: records every box and gives
// the queued answers in turn (the box's default button when none is queued).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageRequest>& Requests() const { return m_requests; }
    QStringList Texts() const;
    void Clear() { m_requests.clear(); }

private:
    MessagePresenter m_previous;
    std::vector<MessageRequest> m_requests;
    std::deque<int> m_answers;
};
