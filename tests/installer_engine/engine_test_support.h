#pragma once
// Shared pieces of the engine's tests: the program directory of
// tests/support and a wizard form that records what the script runner
// writes on it.
#include "connection_layer.h"
#include "install_log.h"
#include "install_steps.h"
#include "module_state.h"
#include "support/program_directory.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace enginetest {

using testsupport::ProgramDirectory;

class RecordingScriptForm : public dunvale::ScriptForm {
public:
    RecordingScriptForm()
    {
        // Every counter is present from the start, because counterCaption uses map::at, which
        // throws for a key that is missing.
        for (dunvale::ObjectCounter c : dunvale::kObjectCounters)
            counters[c] = QStringLiteral("0");
    }

    void setStatusText(const QString& text) override
    {
        status = text;
        // The event carries the text, e.g. "status:FASE 1", so tests can tell status changes apart
        // in the sequence.
        events.push_back(QStringLiteral("status:") + text);
    }
    // Progress changes are stored but not added to events.
    void setProgressValue(double value) override { progress = value; }
    double progressValue() const override { return progress; }
    void setProgressMax(double max) override { progressMax = max; }
    void setCommandText(const QString& text) override
    {
        command = text;
        commands.append(text);
        events.push_back(QStringLiteral("command"));
        // Runs after the command is stored, so a callback already sees it in command and commands.
        // A test can use it to act in the middle of a script.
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
    // -1 means the setter was never called; the same holds for progressMax.
    double progress = -1;
    double progressMax = -1;
    QString command;
    QStringList commands;
    std::map<dunvale::ObjectCounter, QString> counters;
    int refreshes = 0;
    // Holds entries of the form "status:<text>", "command" and "refresh", in call order.
    std::vector<QString> events;
    std::function<void()> onCommand;
};

// Module state as a fresh program starts with it.
inline void resetModuleState()
{
    dunvale::Global::moduleState() = dunvale::Global::ModuleState();
}

}  // namespace enginetest
