/*
 * Builds the keys that tie a message to a part of the split, and reads messages back by the same
 * keys. Writing and reading both go through partKey, so the two sides agree on the format: part
 * 2's project is "shares[2].projectId".
 */
#include "Timer/SplitEditor/SplitEditorErrors.h"

#include "Timer/Editor/EntryErrorKeys.h"
#include "Workspace/EntryRules.h"

#include <array>

namespace Quorvel::SplitEditor {

namespace {
// The order matters: partMessages takes the first field that has a message, and partErrorKey picks
// the project by index 0 and the description by index 2.
const std::array<QString, 3> partFields{QStringLiteral(".projectId"), QStringLiteral(".taskId"),
                                        QStringLiteral(".description")};
} // namespace

QString partKey(std::size_t index, const QString& field)
{
    return QStringLiteral("shares[%1]").arg(index) + field;
}

const QSet<QString>& errorKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> all{EntryErrorKeys::shares};
        for (std::size_t index = 0; index < shownParts; ++index)
            for (const QString& field : partFields)
                all.insert(partKey(index, field));
        return all;
    }();
    return keys;
}

std::pair<QString, QString> partErrorKey(std::size_t index, const QString& message)
{
    const bool aboutDescription = message == QuorvelKit::EntryRules::descriptionRequiredMessage;
    return {partKey(index, aboutDescription ? partFields[2] : partFields[0]), message};
}

std::map<std::size_t, QString> partMessages(const std::map<QString, QString>& fields)
{
    std::map<std::size_t, QString> messages;
    for (std::size_t index = 0; index < shownParts; ++index) {
        for (const QString& field : partFields) {
            const auto found = fields.find(partKey(index, field));
            if (found != fields.end()) {
                messages.emplace(index, found->second);
                // One message per part: a project message hides one about the description.
                break;
            }
        }
    }
    return messages;
}

} // namespace Quorvel::SplitEditor
