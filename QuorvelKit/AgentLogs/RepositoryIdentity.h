#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace QuorvelKit {

// Per-account hashes of repository identities. The server knows a
// repository only by this hash: uploads, links and ignores carry it, and the
// same account gives every clone of a remote the same hash on every computer.
namespace RepositoryIdentity {

// 64 lower-case hex digits of HMAC-SHA256 over the identity's UTF-8, keyed
// with the UTF-8 of the lower-cased account identifier.
QString hash(const QString& identity, const QString& account);

// Whether `text` has the form `hash` gives: 64 lower-case hex digits. The
// identities a repository has here ("origin:…", "path:…") never do.
bool isHash(QStringView text);

// One two-digit lower-case hex text per byte of `mac`.
QStringList hexBytes(const QByteArray& mac);

} // namespace RepositoryIdentity

} // namespace QuorvelKit
