#pragma once
// VB's Timer control: an interval in milliseconds and an enabled state; it
// raises its Timer event (the `tick` callback) every interval while enabled.
// Setting Enabled again restarts the count.
#include "win/win_export.h"
#include <QObject>
#include <QTimer>
#include <functional>

namespace win {

class WIN_EXPORT Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    int interval() const { return m_timer.interval(); }
    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    bool enabled() const { return m_timer.isActive(); }
    void setEnabled(bool on);
    std::function<void()> tick;

private:
    QTimer m_timer;
};

}  // namespace win
