#pragma once

#include <QObject>

namespace QuorvelPlatform {

// The app's active state: `activated` each time the app becomes the active
// one (it was in the background, or no window of it had the focus). The
// app's is QtAppActivation; tests emit the signal themselves.
class AppActivation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppActivation() override;

signals:
    void activated();
};

// Qt's application state: Qt::ApplicationActive from the GUI application.
class QtAppActivation final : public AppActivation {
    Q_OBJECT
public:
    explicit QtAppActivation(QObject* parent = nullptr);
};

} // namespace QuorvelPlatform
