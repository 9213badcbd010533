#pragma once
// The installation log: "Dunvale.log" in the program's directory, one line
// per entry indented by its level, with a heading when the file is new.
// Each entry is one write on the file opened for appending: it lands whole
// or not at all, and line breaks or other control characters of a message
// become blanks, so no text can split an entry or forge another.
#include <QString>
#include <cstdint>

namespace dunvale::Global {

QString logFilePath();
// A log that cannot be written never stops the installation: failures are
// ignored (reported to the "meridel.installer" logging category only).
void WriteLog(const QString& message, int16_t level) noexcept;

}  // namespace dunvale::Global
