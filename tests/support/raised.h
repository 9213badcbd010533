#pragma once
// The run-time error a call raises; a test failure when it raises none.
#include "automation/runtime_error.h"

#include <gtest/gtest.h>

namespace testsupport {

template <typename F>
automation::RuntimeError raised(F&& f)
{
    try {
        f();
    } catch (const automation::RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no run-time error was raised";
    return automation::RuntimeError(0, QString());
}

}  // namespace testsupport
