#pragma once
// The window's tests: Sorvane's control library (the Access-path field) in a
// registry file of the test's own, a file dialog that answers as the test
// chose, the program's end recorded instead of done, and finding controls.
#include "main_form.h"

#include "automation/registry.h"
#include "support/qt_printers.h"
#include "support/scripted_message_boxes.h"
#include "win/services.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace formtest {

class ChosenFile final : public win::FileDialogService {
public:
    ChosenFile() { win::setFileDialogService(this); }
    ~ChosenFile() override { win::setFileDialogService(nullptr); }
    QString showOpen(const win::OpenFileRequest& request) override
    {
        requests.push_back(request);
        return answer;
    }
    QString answer;  // empty: cancelled
    std::vector<win::OpenFileRequest> requests;
};

// Registers Sorvane's control library for the test's lifetime.
class RegisteredSorvane {
public:
    RegisteredSorvane()
    {
        qputenv("MERIDEL_REGISTRY", m_dir.filePath(QStringLiteral("registry.json")).toUtf8());
        automation::Registry().registerServer(QStringLiteral(SORVANE_LIBRARY));
    }
    ~RegisteredSorvane() { qunsetenv("MERIDEL_REGISTRY"); }

private:
    QTemporaryDir m_dir;
};

class ProgramEnd {
public:
    ProgramEnd() { win::setProgramEnd([this] { ++ended; }); }
    ~ProgramEnd() { win::setProgramEnd({}); }
    int ended = 0;
};

template <typename W>
W* child(const QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline uint32_t oleForeColour(const QWidget* w)
{
    const QColor c = w->palette().color(QPalette::WindowText);
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

}  // namespace formtest
