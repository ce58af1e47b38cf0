#pragma once

#include <QString>

// The keys under which the entry editor keeps its messages: the server's
// field names, used both for the server's field errors and for the app's own
// rules, so each message shows beside the field it names. A split's parts
// use "shares[<index>].projectId", ".taskId" and ".description" (see
// Timer/SplitEditor/SplitEditorErrors.h).
namespace Quorvel::EntryErrorKeys {

inline const QString description = QStringLiteral("description");
inline const QString projectId = QStringLiteral("projectId");
inline const QString taskId = QStringLiteral("taskId");
inline const QString tagIds = QStringLiteral("tagIds");
inline const QString start = QStringLiteral("start");
inline const QString stop = QStringLiteral("stop");
// The form's own: a typed duration the form refuses.
inline const QString duration = QStringLiteral("duration");
inline const QString stretches = QStringLiteral("stretches");
inline const QString shares = QStringLiteral("shares");

} // namespace Quorvel::EntryErrorKeys
