/*
 * Hosts a print preview under a toolbar of three actions, whose texts and font are read from and
 * written to a property bag. The preview widget draws on m_printer, so a Page Setup change reaches
 * both the preview and any print started from here. The preview's paint requests are answered by
 * renderTable on the stored table, and showTable hands in new contents and re-renders.
 */
#include "preview_control.h"

#include "print_dialog_service.h"
#include "table_renderer.h"

#include "widgets/common/twips.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace preview {

using automation::Variant;

// The printer is created in the initializer, before the body, because the preview widget built
// below takes its pointer. The unique_ptr keeps ownership for the control's whole life.
PreviewControl::PreviewControl(QWidget* parent)
    : QWidget(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The actions start with empty texts; the readProperties call at the end of the constructor
    // gives them their defaults.
    m_pageSetup = m_toolbar->addAction(QString(), this, &PreviewControl::setUpPage);
    m_pageSetup->setObjectName(QStringLiteral("pageSetup"));
    m_print = m_toolbar->addAction(QString(), this, &PreviewControl::print);
    m_print->setObjectName(QStringLiteral("print"));
    m_close = m_toolbar->addAction(QString(), this, &PreviewControl::closeClicked);
    m_close->setObjectName(QStringLiteral("close"));
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    // The lambda reads m_table only when painting, so each updatePreview renders the current table
    // on the current page layout.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { renderTable(m_table, p); });
    layout->addWidget(m_toolbar);
    layout->addWidget(m_preview, 1);
    // An empty bag makes every read fall back to its default, so the three button texts and the
    // toolbar font all start at their defaults.
    readProperties(automation::PropertyBag());
}

PreviewControl::~PreviewControl() = default;

QString PreviewControl::pageSetupText() const { return m_pageSetup->text(); }
void PreviewControl::setPageSetupText(const QString& text) { m_pageSetup->setText(text); }
QString PreviewControl::printText() const { return m_print->text(); }
void PreviewControl::setPrintText(const QString& text) { m_print->setText(text); }
QString PreviewControl::closeButtonText() const { return m_close->text(); }
void PreviewControl::setCloseButtonText(const QString& text) { m_close->setText(text); }
QFont PreviewControl::toolbarFont() const { return m_toolbar->font(); }
void PreviewControl::setToolbarFont(const QFont& font) { m_toolbar->setFont(font); }

namespace {

const QString kPageSetupDefault = QStringLiteral("Page Set&up...");
const QString kPrintDefault = QStringLiteral("&Print...");
const QString kCloseDefault = QStringLiteral("&Close");

automation::FontPtr defaultToolbarFont()
{
    return automation::Font::create(QStringLiteral("MS Sans Serif"), 8.25);
}

}  // namespace

void PreviewControl::readProperties(const automation::PropertyBag& bag)
{
    setPageSetupText(bag.read(QStringLiteral("pagesetuptext"), Variant(kPageSetupDefault)).toString());
    setPrintText(bag.read(QStringLiteral("printtext"), Variant(kPrintDefault)).toString());
    setCloseButtonText(bag.read(QStringLiteral("closebuttontext"), Variant(kCloseDefault)).toString());
    const automation::FontPtr font =
        automation::fontOf(bag.read(QStringLiteral("toolbarfont"), Variant::fromObject(defaultToolbarFont())));
    // A value that yields no font object raises a type mismatch. By then the three texts read
    // above have already been applied.
    if (!font)
        throw automation::vbError(automation::errc::TypeMismatch);
    QFont f(font->name());
    f.setPointSizeF(font->size());
    f.setBold(font->bold());
    f.setItalic(font->italic());
    f.setUnderline(font->underline());
    f.setStrikeOut(font->strikethrough());
    setToolbarFont(f);
}

void PreviewControl::writeProperties(automation::PropertyBag& bag) const
{
    bag.write(QStringLiteral("pagesetuptext"), Variant(pageSetupText()), Variant(kPageSetupDefault));
    bag.write(QStringLiteral("printtext"), Variant(printText()), Variant(kPrintDefault));
    bag.write(QStringLiteral("closebuttontext"), Variant(closeButtonText()), Variant(kCloseDefault));
    // The font object is rebuilt from the QFont so that write can compare it with a fresh default
    // font. Underline and strikethrough are set on it separately.
    const QFont f = toolbarFont();
    auto font = automation::Font::create(f.family(), f.pointSizeF(), f.bold(), f.italic());
    font->setUnderline(f.underline());
    font->setStrikethrough(f.strikeOut());
    bag.write(QStringLiteral("toolbarfont"), Variant::fromObject(font), Variant::fromObject(defaultToolbarFont()));
}

void PreviewControl::Move(double left, double top, double width, double height)
{
    setGeometry(widgets::twipsRect(left, top, width, height));
}

// The table's orientation is where the preview starts; Page Setup may change
// it and the paper, for the preview and its print alike.
void PreviewControl::showTable(const PrintTable& table)
{
    m_table = table;
    // Only 1 selects landscape; 0 or any other value gives portrait.
    m_printer->setPageOrientation(table.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_preview->updatePreview();
}

int PreviewControl::pageCount() const
{
    return m_preview->pageCount();
}

void PreviewControl::setUpPage()
{
    // The preview is rendered again only when the dialog is accepted.
    if (PrintDialogService::current().setUpPage(*m_printer, this))
        m_preview->updatePreview();
}

// The print starts from the page the preview shows; a cancelled dialog or
// a failed print (shown to the user) raises nothing, and the preview stays.
void PreviewControl::print()
{
    // A separate printer keeps the device chosen in the print dialog away from the preview's
    // printer; only the page layout (orientation, paper, margins) is copied over. The pointer
    // passed to printed() refers to this local printer, which exists only until print returns.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_printer->pageLayout());
    // printTableOn gives -1 for a cancelled dialog and 0 for a failure already reported, so only a
    // positive page count emits.
    if (printTableOn(m_table, printer, true, this) > 0)
        emit printed(&printer);
}

}  // namespace preview
