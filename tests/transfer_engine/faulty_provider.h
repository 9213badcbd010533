#pragma once
// A provider wrapper that makes chosen operations of a real provider fail
// with a run-time error (0x80040E14 "Injected fault"), so that a test can
// make one step of the copy or a merge fail on its own. Registered under the
// real provider's name for the test's lifetime; `reset` restores the registry.
#include "adodb/provider.h"

#include <QString>
#include <memory>

namespace transfertest {

struct Fault {
    enum Operation { Execute, OpenSource, OpenCommand, NextRow, Insert, ReadOnlyStore };
    Operation operation;
    QString statementContains;  // only sources whose statement holds this text
    int from = 1;               // the first failing call (1-based), counted per matching statement
    int times = 1;              // how many calls in a row fail
};

class FaultyProvider {
public:
    // `name` is the provider name to wrap ("SQLNCLI", "Microsoft.Jet.OLEDB.4.0").
    FaultyProvider(const QString& name, Fault fault);
    ~FaultyProvider();
    // Calls that failed so far.
    int failures() const;

    struct State;

private:
    QString m_name;
    std::shared_ptr<State> m_state;
};

}  // namespace transfertest
