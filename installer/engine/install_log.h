#pragma once
// The installation log: "Dunvale.log" in the program's directory, one line
// per entry indented by its level, with a heading when the file is new.
#include <QString>
#include <cstdint>

namespace dunvale::Global {

QString logFilePath();
// A log that cannot be written never stops the installation: failures are ignored.
void WriteLog(const QString& message, int16_t level);

}  // namespace dunvale::Global
