#pragma once
// The installer window's pictures, drawn at run time so that they stay sharp
// at any screen density: banner, product logo, the summary arrow, the
// counters' icons and the buttons' pictures.
#include "object_counter.h"

#include <QPixmap>
#include <QSize>

namespace dunvale::artwork {

QPixmap banner(QSize size);     // the strip across the top of the window
QPixmap productLogo(int size);  // the square logo over the banner's left end
QPixmap phaseArrow(int size);   // the arrow on the current phase's summary row

QPixmap objectIcon(ObjectCounter kind, int size = 16);

QPixmap refreshPicture(int size = 16);  // "Aggiorna elenco server"
QPixmap connectPicture(int size = 16);  // "Test Connessione"
QPixmap logPicture(int size = 24);      // "Visualizza &LOG"

}  // namespace dunvale::artwork
