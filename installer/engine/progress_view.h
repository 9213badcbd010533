#pragma once
// What every installer engine writes on the wizard window while it works: the
// progress bar Barra, its label LblBarra and a repaint. The script runner and
// the table loader each extend it with what only they write.
#include <QString>

namespace dunvale {

class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void setStatusText(const QString& text) = 0;  // LblBarra caption
    virtual void setProgressMax(double max) = 0;          // Barra maximum
    virtual void setProgressValue(double value) = 0;      // Barra value
    virtual double progressValue() const = 0;
    virtual void refresh() = 0;  // repaint the window now
};

}  // namespace dunvale
