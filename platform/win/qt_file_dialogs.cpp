/*
 * Shows the open-file box as a modal QFileDialog over the active window. It turns the VB filter
 * text into Qt name filters and returns the chosen path, or an empty text when cancelled.
 */
#include "qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace win {

QString QtFileDialogs::showOpen(const OpenFileRequest& request)
{
    // "Label|pattern|Label|pattern" becomes Qt's "Label (pattern)" list.
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    QStringList filters;
    // Pairs are read two at a time. "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All
    // (*.*)", and a trailing label without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.fileName);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // FilterIndex is 1-based. Out-of-range values leave the filter selection untouched.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace win
