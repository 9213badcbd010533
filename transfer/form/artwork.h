#pragma once
// Fennoch's pictures, drawn at run time: the table list's icons, the
// buttons' pictures and the panes' backgrounds.
#include <QPixmap>
#include <QSize>

namespace fennoch::artwork {

// The table list's small icons by key: "TABELLA", "PAUSE", "RUN", "OK", "ERRORE".
QPixmap listIcon(const QString& key, int size = 16);
QPixmap refreshPicture(int size = 16);
QPixmap connectPicture(int size = 16);
QPixmap startPicture(int size = 16);
QPixmap paneBackground(QSize size);

}  // namespace fennoch::artwork
