/*
 * Routes every MsgBox call through one replaceable service. makeRequest decodes the VB style flags
 * into a request holding the button set, icon, zero-based default button and title. MsgBox then
 * hands that request to whichever service setMessageBoxService installed, or to a built-in
 * fallback that returns the default button's result without showing anything. The installed
 * pointer is unowned shared state, read on each call.
 */
#include "msgbox.h"

#include <QCoreApplication>

namespace win {

namespace {

class DefaultAnswer final : public MessageBoxService {
public:
    int show(const MessageBoxRequest& r) override
    {
        const QList<int> results = r.results();
        // An out-of-range default falls back to the first button's result. results() returns at
        // least one entry for every button value, so front() always has an element.
        return results.value(r.defaultButton, results.front());
    }
};

MessageBoxService* g_service = nullptr;

}  // namespace

QList<int> MessageBoxRequest::results() const
{
    switch (buttons) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

MessageBoxRequest makeRequest(const QString& prompt, int style, const QString& title)
{
    MessageBoxRequest r;
    r.prompt = prompt;
    r.style = style;
    r.title = title.isEmpty() ? QCoreApplication::applicationName() : title;
    // The low three bits choose the button set. The unused values 6 and 7 reach the default case
    // of results() and get a lone OK.
    r.buttons = style & 0x7;
    switch (style & 0x70) {
    case vbCritical: r.icon = MsgIcon::Critical; break;
    case vbQuestion: r.icon = MsgIcon::Question; break;
    case vbExclamation: r.icon = MsgIcon::Exclamation; break;
    case vbInformation: r.icon = MsgIcon::Information; break;
    default: r.icon = MsgIcon::None; break;
    }
    // Bits 8 and 9 give the zero-based default: 256 gives 1 and 512 gives 2. With vbYesNo plus
    // 512, 2 is not below the two results, so the first button becomes the default.
    const int def = (style & 0x300) >> 8;
    r.defaultButton = def < r.results().size() ? def : 0;
    return r;
}

void setMessageBoxService(MessageBoxService* service)
{
    g_service = service;
}

MessageBoxService* messageBoxService()
{
    static DefaultAnswer fallback;
    return g_service ? g_service : &fallback;
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    return messageBoxService()->show(makeRequest(prompt, style, title));
}

}  // namespace win
