#pragma once
// The tests' application: an exception that leaves an event handler, an
// event filter or a slot run from the event loop reaches the application's
// notify. There it fails the running test with what escaped, and is held
// so that the test goes on (Qt itself would end the process).
#include <QEvent>
#include <QObject>
#include <exception>
#include <gtest/gtest.h>

namespace testsupport {

template <typename Application>
class ExceptionRecordingApplication : public Application {
public:
    using Application::Application;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return Application::notify(receiver, event);
        } catch (const std::exception& e) {
            escaped(receiver, event, e.what());
        } catch (...) {
            escaped(receiver, event, "an exception of no standard type");
        }
        return true;
    }

private:
    static void escaped(QObject* receiver, QEvent* event, const char* what)
    {
        ADD_FAILURE() << "an exception left an event handler (event type " << int(event->type()) << ", "
                      << (receiver ? receiver->metaObject()->className() : "no receiver") << "): " << what;
    }
};

}  // namespace testsupport
