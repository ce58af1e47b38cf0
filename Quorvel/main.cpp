#include "App/QuorvelApp.h"
#include "Kit/ViewLoading.h"
#include "Services/AppModel/AppModel.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

int main(int argc, char* argv[])
{
    // A QApplication rather than a QGuiApplication: the tray icon and the charts need widgets.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("quorvelhq.com"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));

    // One app per user: a later launch hands its request to the running one
    // and ends before anything else is made.
    using QuorvelPlatform::SingleInstance;
    // The desktop's activation token goes with the request, so that the
    // running app may bring its window forward.
    const SingleInstance::Message request = SingleInstance::messageForArguments(QApplication::arguments().mid(1))
                                                .withToken(SingleInstance::takeActivationToken());
    SingleInstance instance;
    switch (instance.start(request)) {
    case SingleInstance::Role::forwarded: return 0;
    case SingleInstance::Role::unanswered:
        std::fprintf(stderr, "Quorvel is already running but did not answer; try again in a moment.\n");
        return 1;
    case SingleInstance::Role::tooLong:
        std::fprintf(stderr, "Quorvel is already running, but the link is too long (over %lld bytes) and was not opened.\n",
                     static_cast<long long>(SingleInstance::maxLineBytes));
        return 1;
    case SingleInstance::Role::primary:
    case SingleInstance::Role::alone: break;
    }

    Quorvel::useStandardStyle();
    // Before the first window: where OpenGL is drawn by the CPU, the windows render in software.
    Quorvel::chooseGraphics();
    std::unique_ptr<Quorvel::QuorvelApp> quorvel;
    try {
        quorvel = std::make_unique<Quorvel::QuorvelApp>(Quorvel::QuorvelApp::defaultOptions());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quorvel cannot start: %s\n", error.what());
        return 1;
    }
    if (!quorvel->mainWindow()) return 1;

    quorvel->answerLaterLaunches(instance);
    // A "quorvel:" address or the quick-entry switch on this launch's own command line.
    quorvel->handle(request);

    const int status = QApplication::exec();
    quorvel.reset();
    return status;
}
