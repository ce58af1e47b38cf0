/*
 * Checks the record of how often and how recently palette items were used, from counting through
 * weighting to storage. record adds a use and trims the map to 120 entries, weight and top turn
 * counts and dates into an order of preference, and save and load move the map through user
 * defaults under a key ending in the given id. Times are derived from fixed moments and the
 * defaults live in memory, so the results depend neither on the real clock nor on stored settings.
 */
#include "QuickEntry/PaletteUsage.h"

#include "Support/UserDefaults.h"

#include <gtest/gtest.h>

using QuorvelAPI::Instant;
using QuorvelKit::MemoryUserDefaults;
using QuorvelKit::PaletteUsage;

namespace {

const Instant usageNow = Instant::fromMicros(1715774400LL * 1000000); // 2024-05-15T12:00:00Z

// A negative number gives a moment in the future, which the weight test uses.
Instant daysAgo(double days) { return *usageNow.addingSeconds(-days * 86400); }
// Counts seconds from the start of 2001 in UTC, the origin of the stored last values, whereas an
// Instant counts microseconds from 1970.
Instant at2001(double seconds) { return *Instant::fromMicros(978307200LL * 1000000).addingSeconds(seconds); }

// id0 gets the newest date and each further id is one second older, so a test can tell which
// entries a trim must drop.
PaletteUsage usageOf(int ids, Instant newest)
{
    PaletteUsage usage;
    // qint64 keeps the product in range; in 32 bits it would overflow from i = 2148 on.
    for (int i = 0; i < ids; ++i)
        usage.uses.insert(QString("id%1").arg(i), {1, *newest.addingMicros(-qint64(i) * 1000000)});
    return usage;
}

} // namespace

TEST(PaletteUsage, RecordCountsAndKeepsTheLatestDate)
{
    PaletteUsage usage;
    usage.record("a", daysAgo(1));
    EXPECT_EQ(usage.uses.value("a"), (PaletteUsage::Use{1, daysAgo(1)}));
    usage.record("a", usageNow);
    EXPECT_EQ(usage.uses.value("a"), (PaletteUsage::Use{2, usageNow}));
    // An earlier date still replaces the stored one.
    usage.record("a", daysAgo(3));
    EXPECT_EQ(usage.uses.value("a").last, daysAgo(3));

    // At the largest count a further use must leave it there, since adding one would overflow a
    // signed integer.
    usage.uses["a"].count = std::numeric_limits<qint64>::max();
    usage.record("a", usageNow);
    EXPECT_EQ(usage.uses.value("a").count, std::numeric_limits<qint64>::max());
}

TEST(PaletteUsage, RecordTrimsToTheMostRecent120)
{
    // id0 is the newest, id119 the oldest.
    PaletteUsage full = usageOf(120, daysAgo(1));

    PaletteUsage again = full;
    // id119 is already in the map, so the size stays at 120 and nothing has to go, although this
    // entry was the oldest.
    again.record("id119", usageNow);
    EXPECT_EQ(again.uses.size(), 120);
    EXPECT_TRUE(again.uses.contains("id119"));

    PaletteUsage added = full;
    // The new entry makes 121, so the oldest one, id119, goes and id118 is the oldest left.
    added.record("new", usageNow);
    EXPECT_EQ(added.uses.size(), 120);
    EXPECT_TRUE(added.uses.contains("new"));
    EXPECT_FALSE(added.uses.contains("id119"));
    EXPECT_TRUE(added.uses.contains("id118"));

    // A stored value with more loads whole and trims in one step.
    PaletteUsage loaded = usageOf(130, daysAgo(1));
    loaded.record("new", usageNow);
    EXPECT_EQ(loaded.uses.size(), 120);
    // 130 entries and the new one make 131, so the 11 oldest go, id119 to id129.
    for (int i = 119; i < 130; ++i) EXPECT_FALSE(loaded.uses.contains(QString("id%1").arg(i)));
}

TEST(PaletteUsage, TrimKeepsEqualDatesByIdentifier)
{
    PaletteUsage usage;
    for (int i = 0; i < 119; ++i) usage.uses.insert(QString("n%1").arg(i, 3, 10, QChar('0')), {1, usageNow});
    usage.uses.insert("b", {1, daysAgo(2)});
    usage.uses.insert("a", {1, daysAgo(2)});
    usage.record("c", usageNow);
    // 119 + "c" at now fill 120 places: neither old one stays.
    EXPECT_EQ(usage.uses.size(), 120);
    EXPECT_FALSE(usage.uses.contains("a"));

    PaletteUsage tie;
    // 118 + 2 + 1 = 121 entries, one too many, so the trim has to choose between the two that are
    // two days old.
    for (int i = 0; i < 118; ++i) tie.uses.insert(QString("n%1").arg(i), {1, usageNow});
    tie.uses.insert("b", {1, daysAgo(2)});
    tie.uses.insert("a", {1, daysAgo(2)});
    tie.record("c", usageNow);
    // One place left for two equal dates: the smaller identifier stays.
    EXPECT_TRUE(tie.uses.contains("a"));
    EXPECT_FALSE(tie.uses.contains("b"));
}

TEST(PaletteUsage, WeightFadesWithAHalfLifeOf14Days)
{
    PaletteUsage usage;
    usage.uses = {
        {"now1", {1, usageNow}}, {"now2", {2, usageNow}}, {"now10", {10, usageNow}}, {"d14", {1, daysAgo(14)}},
        {"d28", {1, daysAgo(28)}}, {"d14x3", {3, daysAgo(14)}}, {"future", {1, daysAgo(-3)}},
    };
    // The expected values follow s / (s + 2), where s is the count halved for every 14 days of
    // age. One use 14 days ago gives 0.5 / 2.5 = 0.2, and three give 1.5 / 3.5. A date in the
    // future counts as now, so it gives 1 / 3 and no more.
    const struct {
        const char* id;
        double weight;
    } cases[] = {
        {"unused", 0}, {"now1", 1.0 / 3}, {"now2", 0.5}, {"now10", 10.0 / 12}, {"d14", 0.2},
        {"d28", 1.0 / 9}, {"d14x3", 1.5 / 3.5}, {"future", 1.0 / 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_NEAR(usage.weight(c.id, usageNow), c.weight, 1e-12);
    }
}

TEST(PaletteUsage, TopKeepsWeightsAbove015)
{
    PaletteUsage usage;
    // The pairs sit on both sides of the limit. One use 21 days ago gives 0.3536 / 2.3536 = 0.1502
    // and stays, while 21.1 days gives 0.1496 and goes. Two uses 35 days ago fade to the same
    // 0.3536, so twice35 ties with d21.0 and follows it by identifier.
    usage.uses = {
        {"d21.0", {1, daysAgo(21.0)}}, {"d21.1", {1, daysAgo(21.1)}}, {"d14", {1, daysAgo(14)}},
        {"twice35", {2, daysAgo(35)}}, {"twice36", {2, daysAgo(36)}},
        // Equal weights: by scalar value, so U+FF01 comes before U+1F600.
        {QStringLiteral("x\U0001F600"), {1, usageNow}}, {QStringLiteral("x\uFF01"), {1, usageNow}},
    };
    // In UTF-16 the emoji begins with a surrogate, 0xD83D, which is below 0xFF01, so comparing
    // code units would put the two x entries the other way round.
    EXPECT_EQ(usage.top(usageNow, 10),
              (QStringList{QStringLiteral("x\uFF01"), QStringLiteral("x\U0001F600"), "d14", "d21.0", "twice35"}));
    EXPECT_EQ(usage.top(usageNow, 2), (QStringList{QStringLiteral("x\uFF01"), QStringLiteral("x\U0001F600")}));
    EXPECT_TRUE(usage.top(usageNow, 0).isEmpty());
}

TEST(PaletteUsage, LoadGivesEmptyForAnythingUnreadable)
{
    // The text value holds well-formed JSON but as a string, where a byte array is expected. One
    // bad entry empties the whole result; the good entry next to it is not kept.
    const struct {
        const char* name;
        QVariant stored;
    } cases[] = {
        {"nothing stored", QVariant()},
        {"a text value", QVariant(QStringLiteral(R"({"uses":{}})"))},
        {"not json", QByteArray("not json")},
        {"no uses", QByteArray("{}")},
        {"uses not an object", QByteArray(R"({"uses":[]})")},
        {"a use without last", QByteArray(R"({"uses":{"a":{"count":2}}})")},
        {"a use without count", QByteArray(R"({"uses":{"a":{"last":0}}})")},
        {"count as text", QByteArray(R"({"uses":{"a":{"count":"2","last":0}}})")},
        {"count with a fraction", QByteArray(R"({"uses":{"a":{"count":2.5,"last":0}}})")},
        {"count beyond 64 bits", QByteArray(R"({"uses":{"a":{"count":1e30,"last":0}}})")},
        {"last beyond an instant", QByteArray(R"({"uses":{"a":{"count":1,"last":1e300}}})")},
        {"one bad entry of two", QByteArray(R"({"uses":{"a":{"count":1,"last":0},"b":{"count":1}}})")},
        {"top level array", QByteArray(R"([{"uses":{}}])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        // An invalid QVariant stands for an absent key, so nothing is written, and the comparison
        // below expects nothing back.
        if (c.stored.isValid()) defaults.setValue("paletteUsage.w1", c.stored);
        EXPECT_TRUE(PaletteUsage::load("w1", defaults).uses.isEmpty());
        // The stored value is left as it was.
        EXPECT_EQ(defaults.value("paletteUsage.w1"), c.stored);
    }
}

TEST(PaletteUsage, LoadReadsDatesFromTheReferenceDate)
{
    MemoryUserDefaults defaults;
    // A last of 0 is a real date, the start of 2001, and not a sign for a missing one. The unknown
    // field extra does not make the entry unreadable.
    defaults.setValue("paletteUsage.w1", QByteArray(R"({"uses":{"a":{"count":3,"last":0,"extra":true}}})"));
    const PaletteUsage usage = PaletteUsage::load("w1", defaults);
    EXPECT_EQ(usage.uses.value("a"), (PaletteUsage::Use{3, at2001(0)}));
    EXPECT_EQ(at2001(0).micros, 978307200LL * 1000000);
}

TEST(PaletteUsage, SaveWritesCompactJsonAndLoadsEqual)
{
    MemoryUserDefaults defaults;
    defaults.setValue("paletteUsage.w2", QByteArray("keep"));

    PaletteUsage exact;
    // A single entry with whole seconds, so the text can be compared byte for byte: no blanks,
    // count before last, and 10 without a fraction.
    exact.uses.insert("a", {2, at2001(10)});
    exact.save("w1", defaults);
    EXPECT_EQ(defaults.value("paletteUsage.w1").toByteArray(), QByteArray(R"({"uses":{"a":{"count":2,"last":10}}})"));

    PaletteUsage usage;
    usage.record("timer.start", *usageNow.addingMicros(123457));
    usage.record("entry:e1", daysAgo(3.5));
    // record takes the date given last, so entry:e1 is saved with a count of 2 and the date about
    // 400 days back.
    usage.record("entry:e1", *daysAgo(400).addingMicros(1));
    usage.uses.insert(QStringLiteral("tag:\U0001F600"), {7, at2001(-5.25)});
    // A billion seconds and one microsecond: the number must be written with enough digits for the
    // microsecond to survive the round trip. The entry above covers a date before 2001.
    usage.uses.insert("mention:project:a/b", {1, at2001(1e9 + 0.000001)});
    // Replaces the value saved above under the same id; the comparison fails if the entry a is
    // still there.
    usage.save("w1", defaults);
    EXPECT_EQ(PaletteUsage::load("w1", defaults), usage);
    EXPECT_EQ(defaults.value("paletteUsage.w2").toByteArray(), QByteArray("keep"));
    EXPECT_EQ(PaletteUsage::load("w2", defaults), PaletteUsage{});
}
