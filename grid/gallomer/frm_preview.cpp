/*
 * Builds the print-preview window and keeps its one shared instance in a self-clearing QPointer.
 * instance() creates a form when the pointer is null, and unload, or a close with
 * WA_DeleteOnClose, leaves it null again. grPrev is set up from a property bag and is resized to
 * fill the form on every resize.
 */
#include "frm_preview.h"

#include "log_category.h"

#include "automation/error_guard.h"
#include "widgets/common/form_kit.h"
#include "widgets/common/twips.h"

#include <QPointer>

namespace gallomer {

namespace {

QPointer<FrmPreview>& shared()
{
    // The QPointer nulls itself when the form is deleted, so a deleted form is never handed out
    // again.
    static QPointer<FrmPreview> form;
    return form;
}

}  // namespace

FrmPreview::FrmPreview()
{
    setObjectName(QStringLiteral("frmPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Print Preview"));
    setFont(widgets::formFont(QStringLiteral("Tahoma"), 8.25));
    grPrev = new preview::PreviewControl(this);
    grPrev->setObjectName(QStringLiteral("grPrev"));
    // grPrev's properties as the form stores them.
    automation::PropertyBag stored;
    stored.write(QStringLiteral("toolbarfont"), automation::Variant::fromObject(automation::Font::create(QStringLiteral("Tahoma"), 8.25)),
                 automation::Variant());
    stored.write(QStringLiteral("pagesetuptext"), automation::Variant(QStringLiteral("Page Set&up...")), automation::Variant());
    stored.write(QStringLiteral("printtext"), automation::Variant(QStringLiteral("&Print...")), automation::Variant());
    stored.write(QStringLiteral("closebuttontext"), automation::Variant(QStringLiteral("&Close")), automation::Variant());
    grPrev->readProperties(stored);
    // Errors thrown by unload in these handlers are logged and dropped rather than passed back to
    // grPrev.
    connect(grPrev, &preview::PreviewControl::closeClicked, this,
            automation::ignoringErrors(lcGrid(), "grPrev_CloseClick", [this] { unload(); }));
    connect(grPrev, &preview::PreviewControl::printed, this,
            automation::ignoringErrors(lcGrid(), "grPrev_Printed", [this] { unload(); }));
}

FrmPreview* FrmPreview::instance()
{
    if (!shared())
        shared() = new FrmPreview;
    return shared();
}

bool FrmPreview::loaded()
{
    return !shared().isNull();
}

void FrmPreview::resizeEvent(QResizeEvent*)
{
    // width() and height() are in pixels and are converted to twips for Move.
    automation::guarded(
        [this] { grPrev->Move(0, 0, widgets::pixelsToTwips(width()), widgets::pixelsToTwips(height())); },
        automation::ignoreAndLog(lcGrid(), "Form_Resize"));
}

// Unloading does nothing else: the form goes, and the next preview loads a new one.
void FrmPreview::unload()
{
    // Clearing only when this is the shared form keeps a newer instance in place if an older one
    // unloads late. deleteLater defers deletion until the grPrev signal that called this has
    // returned.
    if (shared() == this)
        shared() = nullptr;
    hide();
    deleteLater();
}

}  // namespace gallomer
