#pragma once
// The rectangle shape: a border drawn over whatever lies below it (the
// inside is transparent, and it takes no mouse input), placed in twips.
#include "widgets/shapes/widgets_shapes_export.h"
#include <QWidget>
#include <cstdint>

namespace widgets {

class WIDGETS_SHAPES_EXPORT RectangleShape : public QWidget {
    Q_OBJECT

public:
    // Border styles: 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot,
    // 5 dash-dot-dot, 6 inside solid.
    explicit RectangleShape(QWidget* parent = nullptr);

    int32_t borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int32_t pixels);  // 1 to 8192, else 380
    uint32_t borderColor() const { return m_borderColor; }
    void setBorderColor(uint32_t oleColor);
    int32_t borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int32_t style);  // 0 to 6, else 380

    // Brings the shape above its siblings.
    void bringToFront() { raise(); }

    void setTwipsPlace(double left, double top, double width, double height);
    double left() const;
    double top() const;
    double shapeWidth() const;
    double shapeHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int32_t m_borderWidth = 1;
    uint32_t m_borderColor = 0x80000008;
    int32_t m_borderStyle = 1;
};

}  // namespace widgets
