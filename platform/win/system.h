#pragma once
// Small services of the operating system that the programs call.
#include "win/win_export.h"
#include <QString>

namespace win {

// This computer's name (the host name); raises a run-time error with the
// system's error code when it cannot be read.
WIN_EXPORT QString computerName();

// The folder of the running program's executable.
WIN_EXPORT QString programDirectory();

// Lets the event loop process pending events (VB's DoEvents).
WIN_EXPORT void doEvents();

}  // namespace win
