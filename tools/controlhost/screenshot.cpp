/*
 * Builds one documentation sheet for three sample controls. Each control gets a fresh host in user
 * mode, is given its extent and sample content, and is grabbed unfocused and then focused. The
 * sheet has a header row, then one row per sample holding the caption, the toolbox picture at
 * twice its size, and the two grabs side by side. The result is whether the PNG could be saved.
 */
#include "screenshot.h"

#include "control_host.h"

#include "hosting/toolbox_picture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace controlhost {

namespace {

// One row of the sheet: the registered name to place, the caption drawn beside it, the extent
// given to setExtent, and a callback that puts sample content into the placed control.
struct Sample {
    QString progId;
    QString caption;
    double width;
    double height;
    std::function<void(hosting::Control&)> fill;
};

// The control unfocused and focused, each grabbed as the user sees it.
std::pair<QImage, QImage> grabBoth(const automation::Registry& registry, const Sample& sample)
{
    // A new host per sample, destroyed on return; only the grabbed QImages leave this function.
    ControlHost host(registry);
    host.setUserMode(true);
    hosting::Control* c = host.place(sample.progId);
    c->setExtent(sample.width, sample.height);
    sample.fill(*c);
    host.show();
    host.activateWindow();
    // If the window never becomes active, the focused grab may look like the unfocused one, but
    // the sheet is still drawn.
    if (!QTest::qWaitForWindowActive(&host))
        qWarning("the host window did not become active; the focused look may be missing");
    // Focus goes to the host's own field first, so the unfocused grab shows no focus; refresh and
    // processEvents let the control repaint before it is grabbed.
    host.focusElsewhere();
    c->refresh();
    QApplication::processEvents();
    const QImage unfocused = c->grab().toImage();
    host.focusControl();
    QApplication::processEvents();
    const QImage focused = c->grab().toImage();
    return {unfocused, focused};
}

}  // namespace

bool saveScreenshot(const automation::Registry& registry, const QString& pngPath)
{
    const std::vector<Sample> samples{
        {QStringLiteral("Sorvane.ctlTextControl"), QStringLiteral("Sorvane.ctlTextControl"), 2910, 375,
         [](hosting::Control& c) { c.put(automation::dispid::Value, QStringLiteral("Toval.mdb")); }},
        {QStringLiteral("Lestrow.ctlTextControl"), QStringLiteral("Lestrow.ctlTextControl"), 2910, 375,
         [](hosting::Control& c) { c.put(c.idOf(QStringLiteral("Text")), QStringLiteral("TeskDATA")); }},
        {QStringLiteral("Pindrel.ctlComboControl"), QStringLiteral("Pindrel.ctlComboControl"), 2910, 315,
         [](hosting::Control& c) {
             const int32_t add = c.idOf(QStringLiteral("AddItem"));
             c.call(add, {automation::Variant(QStringLiteral("Bilancio 2011"))});
             c.call(add, {automation::Variant(QStringLiteral("Bilancio 2012"))});
             c.put(c.idOf(QStringLiteral("ListIndex")), automation::Variant::fromInteger(1));
         }},
    };
    constexpr int kMargin = 12;
    constexpr int kCaptionWidth = 190;
    constexpr int kPictureScale = 2;  // the 16 x 15 toolbox picture, enlarged pixel for pixel
    constexpr int kPictureColumn = 80;
    constexpr int kColumn = 220;
    constexpr int kRow = 44;
    const int controlsLeft = kCaptionWidth + kPictureColumn;
    // With three samples this is 190 + 80 + 2 × 220 + 12 = 722 pixels wide and 44 × (3 + 1) + 12 =
    // 188 tall: one header row plus one row per sample.
    QImage sheet(controlsLeft + 2 * kColumn + kMargin, kRow * int(samples.size() + 1) + kMargin, QImage::Format_RGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    p.setPen(Qt::black);
    p.drawText(QRect(kCaptionWidth, kMargin, kPictureColumn, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Toolbox"));
    p.drawText(QRect(controlsLeft, kMargin, kColumn, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Unfocused"));
    p.drawText(QRect(controlsLeft + kColumn, kMargin, kColumn, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Focused"));
    // The first sample row starts one row pitch below the header, at 12 + 44 = 56.
    int y = kMargin + kRow;
    for (const Sample& s : samples) {
        const auto [unfocused, focused] = grabBoth(registry, s);
        const QImage picture = hosting::toolboxPicture(s.progId, registry);
        p.drawText(QRect(kMargin, y, kCaptionWidth - kMargin, unfocused.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   s.caption);
        // Centres the enlarged picture on the grab's height; for example, a 15-pixel-high picture
        // drawn at 30 beside a grab 25 pixels high starts at y + (25 − 30) / 2 = y − 2.
        p.drawImage(kCaptionWidth, y + (unfocused.height() - picture.height() * kPictureScale) / 2,
                    picture.scaled(picture.size() * kPictureScale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        p.drawImage(controlsLeft, y, unfocused);
        p.drawImage(controlsLeft + kColumn, y, focused);
        // Rows advance by a fixed pitch, whatever height the grabs have.
        y += kRow;
    }
    // The painter is ended before the image is saved.
    p.end();
    return sheet.save(pngPath);
}

}  // namespace controlhost
