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
    explicit BusyScope(FrmDunvale& form) : mForm(form)
    {
        ++mForm.mBusy;
        for (QWidget* w : {static_cast<QWidget*>(form.cmdIndietro), static_cast<QWidget*>(form.cmdFine),
                           static_cast<QWidget*>(form.cmdExec), static_cast<QWidget*>(form.cmdTestConnStep1)}) {
            // The button's own state, apart from a disabled frame around it.
            mSaved.emplace_back(w, w->isEnabledTo(w->parentWidget()));
            w->setEnabled(false);
        }
    }
    ~BusyScope()
    {
        for (auto& [w, enabled] : mSaved)
            w->setEnabled(enabled);
        --mForm.mBusy;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    FrmDunvale& mForm;
    std::vector<std::pair<QWidget*, bool>> mSaved;
};

}  // namespace dunvale
