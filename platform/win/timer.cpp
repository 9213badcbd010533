/*
 * Wraps a QTimer and forwards each timeout to the tick callback when one is set.
 */
#include "timer.h"

namespace win {

Timer::Timer(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (tick)
            tick();
    });
}

void Timer::setEnabled(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

}  // namespace win
