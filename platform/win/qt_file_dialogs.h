#pragma once
// The file-dialog service of the window layer: a real QFileDialog.
#include "services.h"

namespace win {

class QtFileDialogs final : public FileDialogService {
public:
    QString showOpen(const OpenFileRequest& request) override;
};

}  // namespace win
