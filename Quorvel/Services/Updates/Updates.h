#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace Quorvel {

class UpdaterBackend;

// The app's wrapper of its update mechanism, made once at start-up: whether
// the app can update itself in this run (`isAvailable`, fixed), whether a
// check can start now (`canCheck`) and whether it checks on its own
// (`checksAutomatically`, which the settings write). Available exactly when
// it is enabled, the build holds the updates' public key and the factory
// gives a backend. Main thread only; observers hear only of real changes.
class Updates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes its one update wrapper.")
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool checksAutomatically READ checksAutomatically WRITE setChecksAutomatically NOTIFY
                   checksAutomaticallyChanged)

public:
    // Makes the backend for the public key; null when the app cannot update
    // itself (on Linux the distribution updates it).
    using BackendFactory = std::function<std::shared_ptr<UpdaterBackend>(const QString& publicKey)>;

    // The factory is not called unless `enabled` holds and the key is not empty.
    Updates(bool enabled, const QString& publicKey, const BackendFactory& backendFactory, QObject* parent = nullptr);
    ~Updates() override;

    // The build's key: "QuorvelUpdatePublicKey" of the app's information, as
    // text; empty when missing or of another kind.
    static QString builtPublicKey();
    // The system's backend: none on Linux.
    static std::shared_ptr<UpdaterBackend> systemBackend(const QString& publicKey);

    bool isAvailable() const { return m_isAvailable; }
    bool canCheck() const { return m_canCheck; }
    bool checksAutomatically() const { return m_checksAutomatically; }
    // Stores the value, then pushes it to the backend when that holds another.
    void setChecksAutomatically(bool on);
    // The user's check; nothing without a backend.
    Q_INVOKABLE void checkForUpdates();

signals:
    void canCheckChanged();
    void checksAutomaticallyChanged();

private:
    void setCanCheck(bool can);
    void applyChecksAutomatically();

    bool m_isAvailable = false;
    bool m_canCheck = false;
    bool m_checksAutomatically = false;
    std::shared_ptr<UpdaterBackend> m_backend;
};

} // namespace Quorvel
