// Reading a sentence with its chips, and the mention word at the caret.
#include "QuickEntry/EntrySentence.h"

#include "Support/Overloaded.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace QuorvelKit::EntrySentence {

namespace {

// Splits a sentence at white space and builds a Reading from it, and also finds and removes the
// "@" or "#" word at the caret. In read(), splitTime first decides which trailing words are the
// time phrase; the words before it become the description, and the chips are applied last. The
// offsets from mentionAtCaret count UTF-16 units of the text it was given, so replaceMention needs
// that same text.
QStringList splitWords(const QString& text)
{
    QStringList words;
    qsizetype begin = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The loop goes one step past the last unit to close a final word; the size test must come
        // first so that text[i] is not read there.
        const bool blank = i == text.size() || isWhiteSpace(text[i]);
        if (blank && begin >= 0) {
            words.append(text.mid(begin, i - begin));
            begin = -1;
        } else if (!blank && begin < 0) {
            begin = i;
        }
    }
    return words;
}

// UTF-16 units as text, unpaired surrogates replaced by U+FFFD.
QString decoded(QStringView units)
{
    QString out = units.toString();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // A valid pair is stepped over whole. A replacement is one unit for one unit, so the
        // length does not change.
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar::ReplacementCharacter;
        }
    }
    return out;
}

} // namespace

bool isWhiteSpace(QChar unit)
{
    return !unit.isSurrogate() && u_hasBinaryProperty(UChar32(unit.unicode()), UCHAR_WHITE_SPACE);
}

size_t qHash(const Chip& chip, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    // The index goes in first so that a client and a tag with the same id feed different input to
    // the hash.
    seed = combine(seed, chip.index());
    return std::visit(Overloaded{
                          [&](const ProjectChip& p) {
                              size_t h = combine(seed, p.projectID);
                              h = combine(h, p.taskID ? 1 : 0);
                              return p.taskID ? combine(h, *p.taskID) : h;
                          },
                          [&](const ClientChip& c) { return combine(seed, c.clientID); },
                          [&](const TagChip& t) { return combine(seed, t.tagID); },
                          [&](const BillableChip&) { return seed; },
                      },
                      chip);
}

Reading read(const QString& text, const QList<Chip>& chips, const Options& options)
{
    const QStringList words = splitWords(text);
    Reading reading;

    qsizetype kept = words.size();
    if (std::optional<Phrase> phrase = splitTime(words, options.hour12, options.dateFormat)) {
        kept = phrase->k;
        reading.time = std::move(phrase->time);
        // Taken from the typed words, not the lower-cased copies, so the case is kept, though runs
        // of white space become one blank.
        reading.timeText = words.mid(kept).join(u' ');
    }

    QStringList description;
    for (qsizetype i = 0; i < kept; ++i) {
        // Only a lone "$" before the time phrase is a sign; "$5" stays text. "Review $ PR since
        // 9:40" gives k = 3, the description "Review PR" and billable true.
        if (words[i] == u"$")
            reading.billable = true;
        else
            description.append(words[i]);
    }
    reading.description = description.join(u' ');

    for (const Chip& chip : chips) {
        std::visit(Overloaded{
                       [&](const ProjectChip& p) {
                           // A later project chip replaces an earlier one together with its task,
                           // so a task cannot end up under another project.
                           reading.projectID = p.projectID;
                           reading.taskID = p.taskID;
                       },
                       [&](const ClientChip& c) { reading.clientID = c.clientID; },
                       [&](const TagChip& t) {
                           // Repeated tags are dropped and the order of first appearance is kept.
                           if (!reading.tagIDs.contains(t.tagID)) reading.tagIDs.append(t.tagID);
                       },
                       [&](const BillableChip&) { reading.billable = true; },
                   },
                   chip);
    }
    return reading;
}

std::optional<Mention> mentionAtCaret(const QString& text, qsizetype caret)
{
    Q_ASSERT(caret >= 0);
    const qsizetype n = text.size();
    const qsizetype c = std::clamp<qsizetype>(caret, 0, n);

    // Searching both ways from the caret finds the whole word, even with the caret in its middle.
    qsizetype s = c;
    while (s > 0 && !isWhiteSpace(text[s - 1])) --s;
    qsizetype e = c;
    while (e < n && !isWhiteSpace(text[e])) ++e;

    // The bound test comes first: with the caret at the end after a blank, s equals n and text[s]
    // does not exist.
    if (s >= n || (text[s] != u'@' && text[s] != u'#')) return std::nullopt;
    // The query leaves out the sign: "say @an" with the caret at 6 gives "an", start 4 and end 7.
    return Mention{text[s], decoded(QStringView(text).mid(s + 1, e - s - 1)), s, e};
}

std::pair<QString, qsizetype> replaceMention(const Mention& mention, const QString& text)
{
    Q_ASSERT(mention.start >= 0 && mention.start <= mention.end && mention.end <= text.size());
    const qsizetype n = text.size();
    // Keeps the offsets inside the text in release builds, where the assertion does nothing.
    const qsizetype start = std::clamp<qsizetype>(mention.start, 0, n);
    const qsizetype end = std::clamp<qsizetype>(mention.end, start, n);

    qsizetype beforeEnd = start;
    while (beforeEnd > 0 && isWhiteSpace(text[beforeEnd - 1])) --beforeEnd;
    qsizetype afterStart = end;
    while (afterStart < n && isWhiteSpace(text[afterStart])) ++afterStart;

    const QString before = decoded(QStringView(text).first(beforeEnd));
    const QString after = decoded(QStringView(text).mid(afterStart));
    if (before.isEmpty()) return {after, 0};
    // White space on both sides of the mention shrinks to one blank: "fix @bob now" becomes "fix
    // now" with the insertion point at 4. The blank is kept even when nothing follows, so typing
    // can go on.
    return {before + u' ' + after, before.size() + 1};
}

} // namespace QuorvelKit::EntrySentence
