// GridControl::raise: hands an event to every listener, each listener's error staying with it.
#pragma once

#include "grid_control.h"
#include "log_category.h"

#include "automation/error_guard.h"

#include <algorithm>
#include <vector>

namespace gridex {

// Listeners' errors stay with them: the grid goes on.
template <typename F>
void GridControl::raise(F&& f)
{
    for (GridEvents* s : std::vector<GridEvents*>(m_sinks)) {
        if (std::find(m_sinks.begin(), m_sinks.end(), s) == m_sinks.end())
            continue;
        automation::guarded([&] { f(*s); }, automation::ignoreAndLog(lcWidgetsGrid(), "grid event"));
    }
}

}  // namespace gridex
