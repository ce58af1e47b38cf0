// What the palette makes of a typed sentence: the commands it names, the
// preview that commits it, the projects, earlier entries and timer actions
// that match it, ranked, and the sentence taken as written.
#include "Palette/QuickEntryRows.h"

#include "Palette/QuickEntry.h"
#include "QuickEntry/PaletteMatch.h"
#include "Records/TimeEntryResponse.h"
#include "Support/Trimming.h"
#include "Workspace/Tracker.h"

#include <algorithm>

namespace Quorvel {

namespace EntrySentence = QuorvelKit::EntrySentence;
namespace PaletteMatch = QuorvelKit::PaletteMatch;

namespace {

// Reads the query and chips once and derives everything from that reading: commands, preview and
// the row as written. The trimmed query is also ranked against projects, earlier entries and timer
// actions, but only without chips. rankedSection scores a section by its first-ranked row,
// sortSections orders the sections, and the top score then decides whether the preview stands
// before or after them. So the sorting has to come before that decision.
constexpr qsizetype rankedEntries = 60;
// Below this top score the preview of a plain sentence comes first: 59 keeps it on top, 60 puts it
// behind the matches.
constexpr double previewThreshold = 60;
// Counts for the order of the sections and for the threshold alike: a best timer row of 56 becomes
// 61 and moves ahead of the preview of a plain sentence.
constexpr double timerBonus = 5;

// The words of a text split at any white space, joined by single blanks.
QString singleSpaced(const QString& text)
{
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (c.isSpace()) {
            // The exchange takes the word and leaves an empty one, so a run of blanks adds no
            // empty words: "call   back" becomes "call back".
            if (!word.isEmpty()) words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    // The last word has no white space after it to close it.
    if (!word.isEmpty()) words.append(word);
    return words.join(u' ');
}

} // namespace

// Highest score first. The sort is stable, so equal scores keep the order in which the sections
// were added: projects, entries, timer.
void QuickEntryRows::sortSections(std::vector<ScoredSection>& sections)
{
    std::stable_sort(sections.begin(), sections.end(),
                     [](const ScoredSection& a, const ScoredSection& b) { return a.score > b.score; });
}

// Gives nothing when no candidate matches, so no empty section is shown. A negative kept means no
// limit, and without rowBoost each row's boost counts as zero.
std::optional<QuickEntryRows::ScoredSection> QuickEntryRows::rankedSection(const QString& id, const QString& title,
                                                                           const QList<QuickRow>& candidates,
                                                                           const QString& query, bool rowBoost,
                                                                           qsizetype kept, double bonus) const
{
    const QList<PaletteMatch::Ranked> ranked = PaletteMatch::rank(
        candidates, QStringView(query), [](const QuickRow& row) { return row.title; },
        [](const QuickRow& row) { return row.keywords; },
        [rowBoost](const QuickRow& row) { return rowBoost ? row.boost : 0.0; },
        [this](const QuickRow& row) { return usageWeight(row); });
    if (ranked.isEmpty()) return std::nullopt;
    ScoredSection scored{QuickSection{id, title, {}}, ranked.front().score + bonus};
    // A ranked item holds an index into candidates, not the row itself, so the candidates must not
    // be reordered in between.
    for (qsizetype i = 0; i < ranked.size() && (kept < 0 || i < kept); ++i)
        scored.section.rows.push_back(candidates[ranked[i].row]);
    return scored;
}

// The result runs from commands through preview and matches, in either order, to the sentence as
// written.
std::vector<QuickSection> QuickEntryRows::sentenceSections() const
{
    const QString typed = quick->query();
    const QString query = QuorvelKit::trimmingWhitespace(typed);
    const QList<EntrySentence::Chip>& chips = quick->chips();
    const EntrySentence::Reading reading = EntrySentence::read(typed, chips, quick->sentenceOptions());
    // A chip, a time or a "$" marks the text as an entry to save rather than a search, which puts
    // the preview first whatever the scores are.
    const bool structured = !chips.isEmpty() || reading.time.has_value() || reading.billable;

    std::vector<QuickSection> sections;
    std::vector<QuickRow> commands = commandRows(query, reading);
    // A split or report command takes the place of the preview, and with it of the row as written,
    // which needs a preview below.
    bool previewSuppressed = false;
    for (const QuickRow& row : commands)
        if (row.id == QStringLiteral("sentence.split") || row.id == QStringLiteral("sentence.report"))
            previewSuppressed = true;
    if (!commands.empty()) sections.push_back(QuickSection{QStringLiteral("commands"), std::nullopt, std::move(commands)});

    std::optional<QuickRow> preview;
    if (!previewSuppressed) preview = previewRow(reading, structured, QStringLiteral("sentence.entry"));

    std::vector<ScoredSection> scored;
    // With chips or a blank query nothing is ranked. The list of scored sections then stays empty,
    // which also puts the preview first.
    if (chips.isEmpty() && !query.isEmpty()) {
        const std::vector<QuickRow> projects = projectRows();
        if (auto section = rankedSection(QStringLiteral("projects"), QStringLiteral("Projects"),
                                         QList<QuickRow>(projects.begin(), projects.end()), query, true, 5, 0))
            scored.push_back(std::move(*section));

        // Only the most recent entries become rows at all.
        QList<QuickRow> entries;
        const std::vector<QuorvelAPI::TimeEntryResponse> recent = recentEntries();
        for (qsizetype i = 0; i < qsizetype(recent.size()) && i < rankedEntries; ++i)
            entries.append(entryRow(recent[size_t(i)]));
        if (auto section = rankedSection(QStringLiteral("entries"), QStringLiteral("Earlier entries"), entries, query,
                                         false, 4, 0))
            scored.push_back(std::move(*section));

        const std::vector<QuickRow> timer = timerRows();
        // Keeps every matching timer action, unlike the five projects and four entries above.
        if (auto section = rankedSection(QStringLiteral("timer"), QStringLiteral("Timer"),
                                         QList<QuickRow>(timer.begin(), timer.end()), query, true, -1, timerBonus))
            scored.push_back(std::move(*section));
    }
    sortSections(scored);

    const bool previewFirst = structured || scored.empty() || scored.front().score < previewThreshold;
    if (preview && previewFirst) {
        // The preview needs a heading only when something stands above it; at this point that can
        // only be the commands.
        const bool afterCommands = !sections.empty() && sections.front().id == QStringLiteral("commands");
        sections.push_back(QuickSection{QStringLiteral("preview"),
                                        afterCommands ? std::optional(QStringLiteral("Start")) : std::nullopt,
                                        {*preview}});
    }
    // Moves the sections out, so the scores had to be used before this loop.
    for (ScoredSection& section : scored) sections.push_back(std::move(section.section));
    if (preview && !previewFirst)
        sections.push_back(QuickSection{QStringLiteral("preview"), QStringLiteral("Start"), {*preview}});

    // The way out when words were wrongly read as a time. For "call at 9" the description becomes
    // the whole query and the time is dropped, while the rest of the reading is kept.
    if (preview && reading.time) {
        EntrySentence::Reading asWritten = reading;
        asWritten.description = singleSpaced(query);
        asWritten.time.reset();
        asWritten.timeText.clear();
        QuickRow row = previewRow(asWritten, false, QStringLiteral("sentence.as-written"));
        // Takes the place of the whole detail built by previewRow; its title, tone and primary
        // action stay.
        row.detail = QStringLiteral("as written, without reading a time");
        row.secondary.reset();
        sections.push_back(QuickSection{QStringLiteral("as-written"), std::nullopt, {std::move(row)}});
    }
    return sections;
}

} // namespace Quorvel
