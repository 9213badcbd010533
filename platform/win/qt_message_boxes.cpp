/*
 * Shows message boxes as modal QMessageBox dialogs and opens files in the desktop's viewer. show
 * adds one button per entry of the request's results(), appending to both lists in the same order.
 * That way the index of the clicked button maps straight back to its VB result.
 */
#include "qt_message_boxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace win {

int QtMessageBoxes::show(const MessageBoxRequest& r)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(r.title);
    box.setText(r.prompt);
    switch (r.icon) {
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::None: break;
    }
    const QList<int> results = r.results();
    QList<QAbstractButton*> buttons;
    for (int result : results) {
        QString caption;
        // Captions are Italian. The role lets the platform style place the button and treat
        // Cancel, Abort, Yes and No in their own way.
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        switch (result) {
        case vbOK: caption = QStringLiteral("OK"); break;
        case vbCancel: caption = QStringLiteral("Annulla"); role = QMessageBox::RejectRole; break;
        case vbAbort: caption = QStringLiteral("&Interrompi"); role = QMessageBox::RejectRole; break;
        case vbRetry: caption = QStringLiteral("&Riprova"); break;
        case vbIgnore: caption = QStringLiteral("&Ignora"); break;
        case vbYes: caption = QStringLiteral("&Sì"); role = QMessageBox::YesRole; break;
        case vbNo: caption = QStringLiteral("&No"); role = QMessageBox::NoRole; break;
        }
        buttons.append(box.addButton(caption, role));
    }
    // value() gives null for an index outside the list, which leaves no explicit default button.
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(r.defaultButton)));
    // Escape answers Cancel when the box has one, and a lone OK also closes on Escape. Otherwise
    // no escape button is set here.
    if (results.contains(vbCancel))
        box.setEscapeButton(buttons.at(results.indexOf(vbCancel)));
    else if (results.size() == 1)
        box.setEscapeButton(buttons.front());
    box.exec();
    // indexOf gives -1 when the box closed without one of the added buttons. In that case the
    // default button's result is returned, as the fallback service does.
    const int chosen = buttons.indexOf(box.clickedButton());
    return chosen >= 0 ? results.at(chosen) : results.value(r.defaultButton, results.front());
}

void openInTextViewer(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace win
