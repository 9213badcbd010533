#pragma once
// The common controls' progress bar: Min, Max and Value are single-precision
// values. Setting Value outside Min..Max, or Max below Min, raises run-time
// error 380 ("Invalid property value") and changes nothing.
#include "widgets/progress/widgets_progress_export.h"
#include <QWidget>

class QProgressBar;

namespace widgets {

class WIDGETS_PROGRESS_EXPORT ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    float min() const { return m_min; }
    float max() const { return m_max; }
    float value() const { return m_value; }
    void setMin(float min);
    void setMax(float max);
    void setValue(float value);

private:
    void sync();
    QProgressBar* m_bar;
    float m_min = 0;
    float m_max = 100;
    float m_value = 0;
};

}  // namespace widgets
