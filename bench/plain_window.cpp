// The floor of the app benchmark: a plain Qt Quick window with one line of
// text, in Fusion, as small as a Qt Quick program gets. It prints the
// monotonic instant its first frame is swapped ("drawn-at NS"); with
// --ticking its text changes every second, as a clock would.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("ticking"), app.arguments().contains(QStringLiteral("--ticking")));
    engine.loadData(R"(import QtQuick
Window {
    visible: true; width: 1100; height: 720; title: "Quorvel"
    Text { id: line; anchors.centerIn: parent; text: "Quorvel" }
    Timer { running: ticking; repeat: true; interval: 1000; onTriggered: line.text = new Date().toLocaleTimeString() }
})");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
        static bool told = false;
        if (told) return;
        told = true;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("drawn-at %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
    }, Qt::DirectConnection);
    return app.exec();
}
