#pragma once
// The pictures of the installer's status keys, drawn at run time so that
// they stay sharp on high-density screens.
#include "widgets/listview/image_list.h"

#include <QPixmap>

namespace dunvale::artwork {

// "OK", "TABELLA", "NO", "ATTENZIONE", "DB", "RUN", "PAUSE", "STOP", drawn at
// the given size in logical pixels. An unknown key gives a null pixmap.
QPixmap statusPicture(const QString& key, int size = 16, qreal devicePixelRatio = 2.0);

// An image list holding the eight status pictures in the order above.
widgets::ImageList statusImageList(int size = 16);

}  // namespace dunvale::artwork
