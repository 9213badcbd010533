#pragma once
// Writing a whole file so that the old one is replaced only once the new
// content is complete on disk. The new text goes to a temporary file in the
// same folder; every write is checked to its last byte, the file is synced,
// given the old file's permissions and renamed over the old one. On any
// failure the temporary file is removed, the old file stays as it was, and
// the error names the file.
//
// QSaveFile is not used: Qt 6.4's commit() reports success when its final
// flush failed for lack of space, leaving an empty file in the old one's place.
#include "automation/automation_export.h"
#include "runtime_error.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

namespace automation {

// Error 75 "Path/File access error" naming the file and the system's reason.
class AUTOMATION_EXPORT FileWriteError : public RuntimeError {
public:
    FileWriteError(QString path, QString reason);
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

class AUTOMATION_EXPORT AtomicFile {
public:
    // Creates the temporary file beside `path` (beside the target when `path`
    // is a symbolic link). Raises FileWriteError when it cannot.
    explicit AtomicFile(const QString& path);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const QString& path() const { return m_path; }

    // Appends the bytes; raises FileWriteError unless every byte was written.
    void write(const QByteArray& bytes);
    // For writers that stream into a QIODevice (QXmlStreamWriter). The device
    // buffers and accepts every write; a failed one is kept and raised by
    // commit().
    QIODevice& device();

    // Writes out what the device holds, syncs, renames over `path`.
    void commit();

private:
    class Device;
    [[noreturn]] void fail(const QString& reason);
    void writeAll(const char* data, qint64 size);

    QString m_path;
    QString m_target;
    QByteArray m_tempName;
    int m_fd = -1;
    bool m_committed = false;
    std::unique_ptr<Device> m_device;
};

// The whole content at once, through AtomicFile.
AUTOMATION_EXPORT void writeFileAtomically(const QString& path, const QByteArray& content);

}  // namespace automation
