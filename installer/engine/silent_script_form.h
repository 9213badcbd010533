#pragma once
// A ScriptForm that shows nothing: for running the installation steps without
// a window, as the tools and tests that install the product database do.
#include "script_runner.h"

namespace dunvale {

class SilentScriptForm final : public ScriptForm {
public:
    void setStatusText(const QString&) override {}
    void setProgressMax(double) override {}
    void setProgressValue(double value) override { m_value = value; }
    double progressValue() const override { return m_value; }
    void refresh() override {}
    void setCommandText(const QString&) override {}
    QString counterCaption(ObjectCounter) const override { return QStringLiteral("0"); }
    void setCounterCaption(ObjectCounter, const QString&) override {}

private:
    double m_value = 0;
};

}  // namespace dunvale
