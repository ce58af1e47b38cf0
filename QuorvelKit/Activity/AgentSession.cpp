/*
 * Measures, stores, restores and compares agent sessions. `toStored` and `fromStored` are two
 * halves of one format: the keys and the meaning of the touch positions must change in both
 * together. Restoring is all or nothing, so a caller gets either a complete session or none. The
 * two helpers at the top fold a missing member and one of the wrong kind into the same null
 * result.
 */
#include "Activity/AgentSession.h"

#include "Support/UnicodeText.h"


namespace QuorvelKit {

namespace Text = UnicodeText;

namespace {

// The returned pointer refers to text inside `stored` and is valid only as long as that value is.
const QString* stringMember(const PlistValue& stored, const QString& key)
{
    const PlistValue* v = stored.member(key);
    return v ? v->asString() : nullptr;
}

const PlistValue::Array* arrayMember(const PlistValue& stored, const QString& key)
{
    const PlistValue* v = stored.member(key);
    return v ? v->asArray() : nullptr;
}

} // namespace

// An estimate built from fixed shares, not a measurement. A session with 10 events and 2 branches
// costs 512 + 320 + 128 = 960, plus the cost of its texts.
qint64 AgentSession::cacheCost() const
{
    qint64 cost = 512 + 32 * static_cast<qint64>(events.size()) + Text::cacheCost(id) + Text::cacheCost(cwd) + Text::cacheCost(title);
    if (parentID) cost += Text::cacheCost(*parentID);
    for (const QString& branch : branches) cost += 64 + Text::cacheCost(branch);
    return cost;
}

PlistValue AgentSession::toStored() const
{
    PlistValue::Array branchList;
    branchList.reserve(static_cast<size_t>(branches.size()));
    for (const QString& b : branches) branchList.push_back(PlistValue::string(b));

    PlistValue::Array dates;
    PlistValue::Array touches;
    dates.reserve(events.size());
    // Both lists come from one pass in event order, since a touch is stored as its index in
    // `dates`. If only the second and third of three events are touches, `touches` holds 1 and 2.
    for (size_t i = 0; i < events.size(); ++i) {
        dates.push_back(PlistValue::real(PlistValue::referenceSeconds(events[i].date)));
        if (events[i].isTouch) touches.push_back(PlistValue::integer(static_cast<qint64>(i)));
    }

    PlistValue::Dictionary d;
    d.emplace(QStringLiteral("id"), PlistValue::string(id));
    d.emplace(QStringLiteral("source"), PlistValue::string(AgentSources::name(source)));
    // The key is left out when there is no parent, which keeps a missing parent distinct from an
    // empty id.
    if (parentID) d.emplace(QStringLiteral("parentID"), PlistValue::string(*parentID));
    d.emplace(QStringLiteral("cwd"), PlistValue::string(cwd));
    d.emplace(QStringLiteral("title"), PlistValue::string(title));
    d.emplace(QStringLiteral("branches"), PlistValue::array(std::move(branchList)));
    d.emplace(QStringLiteral("dates"), PlistValue::array(std::move(dates)));
    d.emplace(QStringLiteral("touches"), PlistValue::array(std::move(touches)));
    return PlistValue::dictionary(std::move(d));
}

std::optional<AgentSession> AgentSession::fromStored(const PlistValue& stored)
{
    if (!stored.asDictionary()) return std::nullopt;
    const QString* id = stringMember(stored, QStringLiteral("id"));
    const QString* sourceName = stringMember(stored, QStringLiteral("source"));
    const QString* cwd = stringMember(stored, QStringLiteral("cwd"));
    const QString* title = stringMember(stored, QStringLiteral("title"));
    const PlistValue::Array* branchList = arrayMember(stored, QStringLiteral("branches"));
    const PlistValue::Array* dates = arrayMember(stored, QStringLiteral("dates"));
    const PlistValue::Array* touches = arrayMember(stored, QStringLiteral("touches"));
    // Every required member is checked before the first pointer is followed below.
    if (!id || !sourceName || !cwd || !title || !branchList || !dates || !touches) return std::nullopt;

    const std::optional<AgentSource> source = AgentSources::fromName(*sourceName);
    if (!source) return std::nullopt;

    std::optional<QString> parentID;
    // Absence is fine here, but a parent of the wrong kind rejects the whole value; reading it as
    // absent would turn a sub-agent into a root session.
    if (const PlistValue* parent = stored.member(QStringLiteral("parentID"))) {
        const QString* text = parent->asString();
        if (!text) return std::nullopt;
        parentID = *text;
    }

    // The values follow the declaration order of the fields in `AgentSession`, so reordering those
    // fields means changing this line too.
    AgentSession session{*id, *source, parentID, *cwd, *title, {}, {}};
    for (const PlistValue& b : *branchList) {
        const QString* text = b.asString();
        if (!text) return std::nullopt;
        session.branches.insert(*text);
    }

    session.events.reserve(dates->size());
    for (const PlistValue& d : *dates) {
        const std::optional<double> seconds = d.asReal();
        if (!seconds) return std::nullopt;
        const std::optional<QuorvelAPI::Instant> date = PlistValue::instantFromReferenceSeconds(*seconds);
        if (!date) return std::nullopt;
        // Events start as non-touches. The touch positions can be applied only once this list is
        // complete, because they index into it.
        session.events.push_back(AgentEvent{*date, false});
    }
    // Positions outside "dates" are skipped; a repeated one counts once.
    for (const PlistValue& t : *touches) {
        // An entry that is not an integer rejects the session, unlike an integer outside the list,
        // which is merely skipped.
        const std::optional<qint64> position = t.asInteger();
        if (!position) return std::nullopt;
        if (*position >= 0 && *position < static_cast<qint64>(session.events.size()))
            session.events[static_cast<size_t>(*position)].isTouch = true;
    }
    return session;
}

bool operator==(const AgentSession& a, const AgentSession& b)
{
    // Comparing presence first makes it valid to read both parent ids on the next line.
    if (a.source != b.source || a.parentID.has_value() != b.parentID.has_value()) return false;
    if (a.parentID && !Text::equal(*a.parentID, *b.parentID)) return false;
    // Events compare in their stored order, so the same events in another order make the sessions
    // unequal.
    return Text::equal(a.id, b.id) && Text::equal(a.cwd, b.cwd) && Text::equal(a.title, b.title)
        && a.branches == b.branches && a.events == b.events;
}

} // namespace QuorvelKit
