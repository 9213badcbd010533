#pragma once
// Message boxes through one service. Engines call MsgBox with VB's flags;
// the window layer installs a service that shows real boxes, tests install a
// scripted one that records every box and answers as the test chose.
#include "win/win_export.h"
#include <QString>

namespace win {

// VB's MsgBox flags and results.
enum MsgBoxStyle {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

enum class MsgIcon { None, Critical, Question, Exclamation, Information };

struct WIN_EXPORT MessageBoxRequest {
    QString prompt;
    QString title;  // already defaulted to the program's name when empty
    MsgIcon icon = MsgIcon::None;
    int buttons = vbOKOnly;  // vbOKOnly .. vbRetryCancel
    int defaultButton = 0;   // zero-based index among the buttons
    int style = 0;           // the flags as given

    // The results of the buttons, in the order shown.
    QList<int> results() const;
};

class WIN_EXPORT MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the box and returns the result of the button chosen.
    virtual int show(const MessageBoxRequest& request) = 0;
};

// Installs the service (not owned); null restores the default, which answers
// every box with its default button without showing anything (no window layer).
WIN_EXPORT void setMessageBoxService(MessageBoxService* service);
WIN_EXPORT MessageBoxService* messageBoxService();

// VB's MsgBox: an empty title is the program's name.
WIN_EXPORT int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {});

// Decodes flags into a request.
WIN_EXPORT MessageBoxRequest makeRequest(const QString& prompt, int style, const QString& title);

}  // namespace win
