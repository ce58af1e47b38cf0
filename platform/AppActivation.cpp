#include "AppActivation.h"

#include <QGuiApplication>

namespace QuorvelPlatform {

AppActivation::~AppActivation() = default;

QtAppActivation::QtAppActivation(QObject* parent)
    : AppActivation(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) emit activated();
        });
}

} // namespace QuorvelPlatform
