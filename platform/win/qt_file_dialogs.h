#pragma once
// The file-dialog service of the window layer: a real QFileDialog.
#include "win/win_widgets_export.h"
#include "services.h"

namespace win {

class WIN_WIDGETS_EXPORT QtFileDialogs final : public FileDialogService {
public:
    QString showOpen(const OpenFileRequest& request) override;
};

}  // namespace win
