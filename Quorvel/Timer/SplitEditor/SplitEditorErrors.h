#pragma once

#include <QSet>
#include <QString>

#include <cstddef>
#include <map>
#include <utility>

// Where the split editor shows messages: the whole split under "shares", and
// each part's under "shares[<index>].projectId", "].taskId" or
// "].description", for the parts 0 to 5.
namespace Quorvel::SplitEditor {

// The parts whose messages the editor shows.
inline constexpr std::size_t shownParts = 6;

// "shares[<index>]" followed by `field` (".projectId", ".taskId", ".description").
QString partKey(std::size_t index, const QString& field);

// "shares" and the three keys of each shown part; built once.
const QSet<QString>& errorKeys();

// The key for a rules message about part `index`: its description's key for
// the description-required message, its project's key for any other.
std::pair<QString, QString> partErrorKey(std::size_t index, const QString& message);

// The message of each shown part that has one: the first found under its
// project, task and description keys, in that order.
std::map<std::size_t, QString> partMessages(const std::map<QString, QString>& fields);

} // namespace Quorvel::SplitEditor
