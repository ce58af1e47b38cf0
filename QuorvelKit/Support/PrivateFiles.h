#pragma once

#include <QString>

// Files the app keeps for the user alone: entries, descriptions, the cached
// user with e-mail, the outbox, agent sessions with paths and branches.
namespace QuorvelKit {

// Makes `folder` with its missing parents, each owner-only (0700), and sets
// `folder` itself to 0700 when it was there already (a folder of an earlier
// version). Throws std::filesystem::filesystem_error when it cannot be made;
// a mode that cannot be set is left as it is.
void makePrivateFolder(const QString& folder);

// Sets an existing file to owner read and write only (0600). False when it
// does not exist or the mode cannot be set.
bool makePrivateFile(const QString& path);

} // namespace QuorvelKit
