#pragma once
// Inside the window's sources only.
#include "frm_dunvale.h"

#include "widgets/button/command_button.h"

#include <utility>
#include <vector>

namespace dunvale {

// Locks what must not run while phase 2 or a table list is running: going
// back, finishing, starting the phase operations again, closing the window.
class FrmDunvale::BusyScope {
public:
    explicit BusyScope(FrmDunvale& form) : m_form(form)
    {
        ++m_form.m_busy;
        for (QWidget* w : {static_cast<QWidget*>(form.cmdIndietro), static_cast<QWidget*>(form.cmdFine),
                           static_cast<QWidget*>(form.cmdExec), static_cast<QWidget*>(form.cmdTestConnStep1)}) {
            // The button's own state, apart from a disabled frame around it.
            m_saved.emplace_back(w, w->isEnabledTo(w->parentWidget()));
            w->setEnabled(false);
        }
    }
    ~BusyScope()
    {
        for (auto& [w, enabled] : m_saved)
            w->setEnabled(enabled);
        --m_form.m_busy;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    FrmDunvale& m_form;
    std::vector<std::pair<QWidget*, bool>> m_saved;
};

}  // namespace dunvale
