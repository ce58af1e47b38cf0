#pragma once

#include "Support/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace QuorvelKit {

// What the keychain asks of the keyring behind it besides reading and
// writing a value; the platform's Secret Service layer answers. Used on the
// thread it lives on.
class Keyring : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether an item of the service and key is there but locked: a read
    // that found nothing then had its unlock cancelled or refused.
    virtual QCoro::Task<bool> holdsLockedItem(QString service, QString key) = 0;
    // Makes a default collection when the keyring has none to keep new items
    // in (the keyring may ask its user). True when it made one, so a write
    // that failed is worth one more try.
    virtual QCoro::Task<bool> makeDefaultCollection(CancelToken cancel) = 0;

signals:
    // A collection was unlocked, locked, made or removed, or the keyring was
    // started anew: a value it could not give may be there now.
    void changed();
};

} // namespace QuorvelKit
