/*
 * Hooks message boxes through a lambda that holds the recorder's address; the destructor puts the
 * saved presenter back, so nested recorders must end in reverse order.
 */
#include "tests/support/MessageRecorder.h"

MessageRecorder::MessageRecorder()
{
    m_previous = SetMessagePresenter([this](const MessageRequest& r) {
        m_requests.push_back(r);
        if (m_answers.empty()) return r.defaultButton;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

MessageRecorder::~MessageRecorder() { SetMessagePresenter(m_previous); }

QStringList MessageRecorder::Texts() const
{
    QStringList texts;
    for (const MessageRequest& r : m_requests) texts << r.text;
    return texts;
}
