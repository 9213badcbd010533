#pragma once
// A control's drawing surface in twips: its scale width and height are the
// control's inner size. It is cleared to its back colour, draws lines with
// a pen width and a colour, paints them, and keeps the list of line commands
// since the last clear, so a reader sees exactly what was drawn.
//
// Every repaint (shown again, exposed, update()) first asks its owner to
// draw (`paint`), as a window without a kept image does; only the repaint
// that puts on screen what was just drawn outside a repaint skips that, so
// such drawing stays until the next repaint.
#include "widgets/surface/widgets_surface_export.h"
#include <QVariantList>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace widgets {

struct WIDGETS_SURFACE_EXPORT LineCommand {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    uint32_t colour = 0;  // OLE colour
    int penWidth = 1;     // pixels
    bool operator==(const LineCommand&) const = default;
};

class WIDGETS_SURFACE_EXPORT DrawingSurface : public QWidget {
    Q_OBJECT
    // The lines since the last clear, for readers in other modules (see
    // recordedLines below).
    Q_PROPERTY(QVariantList lineCommands READ lineCommandList)

public:
    explicit DrawingSurface(QWidget* parent = nullptr);

    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t oleColor);
    double scaleWidth() const { return m_scaleWidth; }
    double scaleHeight() const { return m_scaleHeight; }
    void setScale(double widthTwips, double heightTwips);

    void clear();
    int drawWidth() const { return m_penWidth; }
    void setDrawWidth(int pixels);  // 1 to 32767, else 380
    void line(double x1, double y1, double x2, double y2, uint32_t oleColor);

    const std::vector<LineCommand>& lines() const { return m_lines; }
    QVariantList lineCommandList() const;

signals:
    // At the start of a repaint: the owner draws the surface's content.
    void paint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    uint32_t m_backColor = 0x8000000F;
    double m_scaleWidth = 0;
    double m_scaleHeight = 0;
    int m_penWidth = 1;
    void drawn();
    std::vector<LineCommand> m_lines;
    bool m_inPaint = false;
    bool m_showingOwnDrawing = false;  // the next repaint shows what was drawn outside one
};

// The lines a surface recorded since its last clear, read through its
// property, so it works on a surface made by another module (a control
// library) as well.
WIDGETS_SURFACE_EXPORT std::vector<LineCommand> recordedLines(const QObject* surface);

}  // namespace widgets
