#pragma once
// A message-box service for tests: records every box and answers with the
// results queued by the test (the box's default button when none is queued).
// Installs itself for its lifetime.
#include "win/msgbox.h"

#include <QList>
#include <deque>

namespace testsupport {

class ScriptedMessageBoxes final : public win::MessageBoxService {
public:
    ScriptedMessageBoxes() { win::setMessageBoxService(this); }
    ~ScriptedMessageBoxes() override { win::setMessageBoxService(nullptr); }

    void answer(int result) { m_answers.push_back(result); }

    int show(const win::MessageBoxRequest& request) override
    {
        shown.append(request);
        if (!m_answers.empty()) {
            const int r = m_answers.front();
            m_answers.pop_front();
            return r;
        }
        const QList<int> results = request.results();
        return results.value(request.defaultButton, results.front());
    }

    QStringList prompts() const
    {
        QStringList out;
        for (const auto& r : shown)
            out.append(r.prompt);
        return out;
    }

    QList<win::MessageBoxRequest> shown;

private:
    std::deque<int> m_answers;
};

}  // namespace testsupport
