// grid-shots DIR: the pictures of the grid library in docs/. Registers
// Carrowel and Gallomer in a registry of its own, binds a grid to the demo
// table ZR07 (its shipped data file) through Gallomer's manager, and saves
// DIR/grid-menu.png (the grid with its right-click menu open) and
// DIR/grid-preview.png (the print preview).
#include "widgets/grid/grid_control.h"

#include "automation/registry.h"

#include "adodb/recordset.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

constexpr int32_t kInit = 0x60030000;         // cGridManager.Init
constexpr int32_t kPrintPreview = 0x6003000B; // cGridManager.PrintPreview
constexpr int32_t kDestroy = 0x60030005;      // cGridManager.Destroy

bool save(const QPixmap& picture, const QString& path)
{
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("screenshot: %s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: grid-shots DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir work;
    // Set before the registry below is constructed; the temporary directory and everything in it
    // are removed when work goes out of scope at the end of main.
    qputenv("MERIDEL_REGISTRY", work.filePath(QStringLiteral("registry.json")).toLocal8Bit());
    automation::Registry registry;
    registry.registerServer(QStringLiteral(CARROWEL_LIBRARY));
    registry.registerServer(QStringLiteral(GALLOMER_LIBRARY));

    // Held by a shared_ptr because it is handed to the manager as an object Variant.
    auto grid = std::make_shared<gridex::GridControl>();
    grid->setWindowTitle(QStringLiteral("ZR07_VALORIPDC"));
    grid->resize(760, 420);
    grid->show();
    auto rs = std::make_shared<adodb::Recordset>();
    rs->Open(QStringLiteral(DEMO_DATA_FILE));
    auto manager = automation::createObject(QStringLiteral("Gallomer.cGridManager"), registry);
    // The working folder is passed with a trailing slash appended.
    manager->call(kInit, {automation::Variant::fromObject(grid),
                          automation::Variant::fromObject(std::make_shared<gridex::RecordsetObject>(rs)),
                          automation::Variant(work.path() + QLatin1Char('/')), automation::Variant("ZR07"),
                          automation::Variant::fromBoolean(true)});
    grid->setCurrentRow(4);
    QCoreApplication::processEvents();

    // The right button on the fourth row; the menu opens at the pointer.
    QWidget* viewport = grid->view()->viewport();
    // Zero-based index (3, 2) is the fourth row, third column. The pointer is moved there as well,
    // because the menu opens at the pointer.
    const QPoint at = grid->view()->visualRect(grid->model()->index(3, 2)).center();
    QCursor::setPos(viewport->mapToGlobal(at));
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    // The menu is found as the active popup; if the right click opened none, the program exits
    // with 1 and saves nothing.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        std::fprintf(stderr, "the menu did not open\n");
        return 1;
    }
    // The menu is a separate popup, so the grid's grab does not contain it. It is painted on top
    // at its position mapped into grid coordinates, and the painter's scope ends before the
    // picture is saved.
    QPixmap picture = grid->grab();
    {
        QPainter p(&picture);
        p.drawPixmap(grid->mapFromGlobal(menu->pos()), menu->grab());
    }
    // Hidden before the preview is requested.
    menu->hide();
    bool ok = save(picture, QDir(out).filePath(QStringLiteral("grid-menu.png")));

    manager->call(kPrintPreview);
    QCoreApplication::processEvents();
    QWidget* preview = nullptr;
    // The last visible top-level widget named frmPreview is the one used.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmPreview") && w->isVisible())
            preview = w;
    if (!preview) {
        std::fprintf(stderr, "the preview did not open\n");
        return 1;
    }
    preview->resize(900, 700);
    QCoreApplication::processEvents();
    // Saving runs before the && ok test, so the preview is written even when the menu picture
    // could not be.
    ok = save(preview->grab(), QDir(out).filePath(QStringLiteral("grid-preview.png"))) && ok;
    // Reached only when both the menu and the preview opened; the early returns above skip it.
    manager->call(kDestroy);
    return ok ? 0 : 1;
}
