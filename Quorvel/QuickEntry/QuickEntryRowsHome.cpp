#include "QuickEntry/QuickEntryRows.h"

#include "QuickEntry/SplitDraft.h"
#include "Support/Overloaded.h"
#include "Support/Trimming.h"
#include "Time/UserTime.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

using QuorvelKit::Overloaded;

std::vector<QuickSection> QuickEntryRows::sections() const
{
    if (!quick || !tracker) return {};
    const std::vector<QuickEntry::Frame>& frames = quick->frames();
    if (!frames.empty()) {
        return std::visit(
            Overloaded{
                [&](const QuickEntry::ProjectPage& page) { return projectPage(page.pick); },
                [&](const QuickEntry::SplitPage& page) { return splitPage(page.draft); },
                [&](const QuickEntry::ActionsPage& page) {
                    return std::vector<QuickSection>{QuickSection{QStringLiteral("actions"), std::nullopt,
                                                                  actionsPage(page.row)}};
                },
                [&](const QuickEntry::TagsPage&) { return tagsPage(); },
                [&](const QuickEntry::StartTimePage&) { return startTimePage(); },
            },
            frames.back().page);
    }
    if (quick->mention()) return mentionSections();
    if (trimmedBlanks(quick->query()).isEmpty() && quick->chips().isEmpty()) return home();
    return sentenceSections();
}

std::vector<QuickSection> QuickEntryRows::home() const { return {}; }

QString QuickEntryRows::shortClock(Instant date) const
{
    const QuorvelKit::UserTime& time = tracker->time();
    return time.formatDate(date, time.hour12() ? QStringLiteral("h:mm a") : QStringLiteral("HH:mm"));
}

bool QuickEntryRows::sameName(const QString& name, const QString& text)
{
    return name.compare(text, Qt::CaseInsensitive) == 0;
}

QString QuickEntryRows::trimmedBlanks(const QString& text) { return QuorvelKit::trimmingWhitespace(text); }

} // namespace Quorvel
