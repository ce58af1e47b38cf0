#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace QuorvelKit {

// Per-account hashes of repository identities, by which the ignored
// repositories and the session uploader compare repositories.
namespace RepositoryIdentity {

// 64 lower-case hex digits of HMAC-SHA256 over the identity's UTF-8, keyed
// with the UTF-8 of the lower-cased account identifier.
QString hash(const QString& identity, const QString& account);

// One two-digit lower-case hex text per byte of `mac`.
QStringList hexBytes(const QByteArray& mac);

} // namespace RepositoryIdentity

} // namespace QuorvelKit
