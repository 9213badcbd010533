#pragma once
#include "widgets/grid/widgets_grid_export.h"
#include <QPainter>
#include <QTableView>

namespace gridex {

// The table view, painting the no-rows text over an empty grid.
class WIDGETS_GRID_EXPORT GridView final : public QTableView {
public:
    explicit GridView(QWidget* parent) : QTableView(parent) {}
    QString noRowsText;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        if (!noRowsText.isEmpty() && model() && model()->rowCount() == 0) {
            QPainter p(viewport());
            p.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, noRowsText);
        }
    }
};

}  // namespace gridex
