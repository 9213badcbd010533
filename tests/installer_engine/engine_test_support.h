#pragma once
// Shared pieces of the engine's tests: a program directory of its own with
// its Script folder and log, and a wizard form that records what the script
// runner writes on it.
#include "connection_layer.h"
#include "install_log.h"
#include "install_steps.h"
#include "module_state.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace enginetest {

// The runner yields to the event loop; tests that watch it need one.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "installer_engine_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// A temporary program directory for the lifetime of the object.
class ProgramDirectory {
public:
    ProgramDirectory()
    {
        EXPECT_TRUE(m_dir.isValid());
        dunvale::Global::setProgramDirectory(m_dir.path());
    }
    ~ProgramDirectory() { dunvale::Global::setProgramDirectory(QString()); }

    QString path() const { return m_dir.path(); }
    QString scriptPath(const QString& name) const { return m_dir.filePath(QStringLiteral("Script/") + name); }

    // Writes a script under Script/ as UTF-8 bytes exactly as given.
    QString writeScript(const QString& name, const QByteArray& bytes) const
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Script"));
        QFile f(scriptPath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
        return f.fileName();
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

    // The log after its three header lines.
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

    int countInLog(const QString& needle) const { return static_cast<int>(logText().count(needle)); }

private:
    QTemporaryDir m_dir;
};

class RecordingScriptForm : public dunvale::ScriptForm {
public:
    RecordingScriptForm()
    {
        for (dunvale::ObjectCounter c : dunvale::kObjectCounters)
            counters[c] = QStringLiteral("0");
    }

    void setStatusText(const QString& text) override
    {
        status = text;
        events.push_back(QStringLiteral("status:") + text);
    }
    void setProgressValue(double value) override { progress = value; }
    double progressValue() const override { return progress; }
    void setProgressMax(double max) override { progressMax = max; }
    void setCommandText(const QString& text) override
    {
        command = text;
        commands.append(text);
        events.push_back(QStringLiteral("command"));
        if (onCommand)
            onCommand();
    }
    QString counterCaption(dunvale::ObjectCounter c) const override { return counters.at(c); }
    void setCounterCaption(dunvale::ObjectCounter c, const QString& caption) override { counters[c] = caption; }
    void refresh() override
    {
        ++refreshes;
        events.push_back(QStringLiteral("refresh"));
    }

    QString status;
    double progress = -1;
    double progressMax = -1;
    QString command;
    QStringList commands;
    std::map<dunvale::ObjectCounter, QString> counters;
    int refreshes = 0;
    std::vector<QString> events;
    std::function<void()> onCommand;
};

// Module state as a fresh program starts with it.
inline void resetModuleState()
{
    dunvale::Global::moduleState() = dunvale::Global::ModuleState();
}

}  // namespace enginetest
