#pragma once

#include <QObject>

namespace Quorvel {

// The app-update mechanism behind `Updates`: its automatic-check setting,
// whether a check can start now (the present value, then every change through
// `canCheckChanged`), and a check the user asked for. Main thread only.
class UpdaterBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UpdaterBackend() override = default;

    virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool on) = 0;
    virtual bool canCheck() const = 0;
    // The user asked for a check ("Check for Updates…").
    virtual void checkForUpdates() = 0;

signals:
    void canCheckChanged(bool canCheck);
};

} // namespace Quorvel
