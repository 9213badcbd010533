#pragma once
// The message-box service of the window layer: real QMessageBox dialogs.
#include "win/win_widgets_export.h"
#include "msgbox.h"

namespace win {

class WIN_WIDGETS_EXPORT QtMessageBoxes final : public MessageBoxService {
public:
    int show(const MessageBoxRequest& request) override;
};

// Opens a text file in the desktop's viewer without waiting; a missing
// viewer or file shows nothing.
WIN_WIDGETS_EXPORT void openInTextViewer(const QString& path);

}  // namespace win
