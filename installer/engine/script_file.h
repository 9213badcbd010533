#pragma once
// Reading a script file the way the script runner needs it.
#include <QString>
#include <functional>

namespace dunvale::script {

// The file's text as UTF-8, one line after another, each followed by CR LF
// whatever the file's own line ends were (CR LF, LF or CR); so the last line
// gets one even when the file has none. `afterLine` runs after each line.
// Raises 53 "File not found" for a missing file and 75 "Path/File access
// error" when it cannot be opened or read; both texts name the path.
QString readScriptFile(const QString& path, const std::function<void()>& afterLine = {});

}  // namespace dunvale::script
