// meridel-controlhost: hosts one control by registered name.
//
//   meridel-controlhost [--registry FILE] [--register LIBRARY]... [--design]
//                       [--bag FILE] PROGID
//   meridel-controlhost [--registry FILE] [--register LIBRARY]... --screenshot PNG
//   meridel-controlhost [--registry FILE] [--register LIBRARY]... --list
//
// --register records a control library in the registry first (as its
// installer does); --bag loads the control from a saved bag; --screenshot
// draws Sorvane's, Lestrow's and Pindrel's controls with their toolbox
// pictures, unfocused and focused, into one picture and exits; --list prints
// the registered controls with their toolbox pictures and exits (1 when a
// picture cannot be read).
#include "control_host.h"
#include "screenshot.h"
#include "toolbox_listing.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("meridel-controlhost"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Hosts a control by its registered name."));
    parser.addHelpOption();
    const QCommandLineOption registryOption(QStringLiteral("registry"), QStringLiteral("Registry file."),
                                            QStringLiteral("file"));
    const QCommandLineOption registerOption(QStringLiteral("register"), QStringLiteral("Register a control library."),
                                            QStringLiteral("library"));
    const QCommandLineOption designOption(QStringLiteral("design"), QStringLiteral("Host at design time."));
    const QCommandLineOption bagOption(QStringLiteral("bag"), QStringLiteral("Load from a saved property bag."),
                                       QStringLiteral("file"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Draw the input controls into a PNG file and exit."),
                                        QStringLiteral("png"));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("List the registered controls with their toolbox pictures and exit."));
    parser.addOptions({registryOption, registerOption, designOption, bagOption, shotOption, listOption});
    parser.addPositionalArgument(QStringLiteral("progid"), QStringLiteral("Registered name, e.g. Sorvane.ctlTextControl"));
    parser.process(app);

    try {
        automation::Registry registry =
            parser.isSet(registryOption) ? automation::Registry(parser.value(registryOption)) : automation::Registry();
        for (const QString& library : parser.values(registerOption))
            registry.registerServer(library);
        if (parser.isSet(shotOption))
            return controlhost::saveScreenshot(registry, parser.value(shotOption)) ? 0 : 1;
        if (parser.isSet(listOption)) {
            const controlhost::ToolboxListing listing = controlhost::toolboxListing(registry);
            std::fputs(listing.text.toLocal8Bit().constData(), stdout);
            return listing.allPicturesRead ? 0 : 1;
        }
        if (parser.positionalArguments().size() != 1) {
            if (parser.isSet(registerOption))
                return 0;
            parser.showHelp(2);
        }
        controlhost::ControlHost host(registry);
        host.setUserMode(!parser.isSet(designOption));
        const QString progId = parser.positionalArguments().first();
        if (parser.isSet(bagOption))
            host.load(progId, automation::PropertyBag::loadFromFile(parser.value(bagOption)));
        else
            host.place(progId);
        host.show();
        return app.exec();
    } catch (const automation::RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
