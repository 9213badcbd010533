#pragma once
// Small services of the operating system that the programs call.
#include <QString>

namespace win {

// This computer's name (the host name); raises a run-time error with the
// system's error code when it cannot be read.
QString computerName();

// The folder of the running program's executable.
QString programDirectory();

// Lets the event loop process pending events (VB's DoEvents).
void doEvents();

}  // namespace win
