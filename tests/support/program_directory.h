#pragma once
// A program directory of a test's own: the installer's engines find their
// log, Script/ and TABSTD/ there for the lifetime of the object. Tests that
// use it link the installer's engine.
#include "install_log.h"
#include "module_state.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

class ProgramDirectory {
public:
    ProgramDirectory()
    {
        EXPECT_TRUE(m_dir.isValid());
        dunvale::Global::setProgramDirectory(m_dir.path());
        QDir(m_dir.path()).mkpath(QStringLiteral("Script"));
        QDir(m_dir.path()).mkpath(QStringLiteral("TABSTD"));
    }
    ~ProgramDirectory() { dunvale::Global::setProgramDirectory(QString()); }
    ProgramDirectory(const ProgramDirectory&) = delete;
    ProgramDirectory& operator=(const ProgramDirectory&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }
    QString scriptPath(const QString& name) const { return filePath(QStringLiteral("Script/") + name); }

    // Writes a file (its folder made as needed) with the bytes exactly as given.
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
        f.write(bytes);
        return path;
    }
    QString writeScript(const QString& name, const QByteArray& bytes) const
    {
        return write(QStringLiteral("Script/") + name, bytes);
    }

    void remove(const QString& relative) const { QFile::remove(filePath(relative)); }

    // Copies every file of `from` into the folder `folder` ("Script", "TABSTD").
    void copyFolder(const QString& from, const QString& folder) const
    {
        QDirIterator it(from, QDir::Files);
        int copied = 0;
        while (it.hasNext()) {
            it.next();
            const QString to = filePath(folder + QLatin1Char('/') + it.fileName());
            QFile::remove(to);
            EXPECT_TRUE(QFile::copy(it.filePath(), to)) << it.filePath().toStdString();
            ++copied;
        }
        EXPECT_GT(copied, 0) << "nothing to copy in " << from.toStdString();
    }

    bool logExists() const { return QFile::exists(dunvale::Global::logFilePath()); }

    // The log's text; empty when there is none.
    QString logText() const
    {
        QFile f(dunvale::Global::logFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }

    // The log's three header lines, and what follows them as text and as lines.
    QStringList logHeader() const { return logText().split(QLatin1Char('\n')).mid(0, 3); }
    QString logBody() const
    {
        const QString text = logText();
        qsizetype at = 0;
        for (int i = 0; i < 3 && at >= 0; ++i) {
            at = text.indexOf(QLatin1Char('\n'), at);
            if (at >= 0)
                ++at;
        }
        return at < 0 ? QString() : text.mid(at);
    }
    QStringList logLines() const
    {
        QStringList lines = logText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines.mid(3);
    }

    int countInLog(const QString& needle) const { return static_cast<int>(logText().count(needle)); }

private:
    QTemporaryDir m_dir;
};

}  // namespace testsupport
