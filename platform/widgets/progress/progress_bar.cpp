/*
 * Wraps a QProgressBar whose integer range is fixed at 0 to kSteps, and maps the float value's
 * place between min and max onto that range. Each setter keeps min ≤ value ≤ max and then calls
 * sync.
 */
#include "progress_bar.h"

#include "widgets/common/control_errors.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace widgets {

namespace {
constexpr int kSteps = 10000;  // resolution of the drawn bar
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), m_bar(new QProgressBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setRange(0, kSteps);
    m_bar->setTextVisible(false);
    sync();
}

void ProgressBar::setMin(float min)
{
    // Raising min above the current value pulls the value up with it; only a min above max is
    // rejected. setMax mirrors this at the top end.
    if (min > m_max)
        throw controlError(kInvalidPropertyValue);
    m_min = min;
    if (m_value < m_min)
        m_value = m_min;
    sync();
}

void ProgressBar::setMax(float max)
{
    if (max < m_min)
        throw controlError(kInvalidPropertyValue);
    m_max = max;
    if (m_value > m_max)
        m_value = m_max;
    sync();
}

void ProgressBar::setValue(float value)
{
    if (value < m_min || value > m_max)
        throw controlError(kInvalidPropertyValue);
    m_value = value;
    sync();
}

void ProgressBar::sync()
{
    const double span = double(m_max) - double(m_min);
    // Rounds to the nearest step: with min 0, max 3 and value 1, 1/3 × 10000 + 0.5 is 3333.8,
    // which truncates to 3333. When min equals max the span is zero and the bar is drawn empty.
    const int steps = span > 0 ? int((double(m_value) - double(m_min)) / span * kSteps + 0.5) : 0;
    // QProgressBar repaints only when the drawn length changes.
    if (steps != m_bar->value())
        m_bar->setValue(steps);
}

}  // namespace widgets
