#pragma once
// frmPreview: the print-preview window, "Print Preview", whose one control
// grPrev fills it. Either event of grPrev unloads the form. The library
// keeps one shared instance, created when first used after an unload.
#include "widgets/preview/preview_control.h"

#include <QWidget>

namespace gallomer {

class FrmPreview final : public QWidget {
public:
    FrmPreview();
    preview::PreviewControl* grPrev;

    // The shared instance, loaded when there is none.
    static FrmPreview* instance();
    // Whether the shared instance is loaded now.
    static bool loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void unload();
};

}  // namespace gallomer
