#include "Activity/AgentSession.h"
#include "Activity/AgentSource.h"

#include <gtest/gtest.h>

#include <cmath>

using QuorvelAPI::Instant;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentSession;
using QuorvelKit::AgentSource;
using QuorvelKit::PlistValue;
namespace AgentSources = QuorvelKit::AgentSources;

namespace {

PlistValue reals(std::initializer_list<double> values)
{
    PlistValue::Array a;
    for (double v : values) a.push_back(PlistValue::real(v));
    return PlistValue::array(std::move(a));
}

PlistValue integers(std::initializer_list<qint64> values)
{
    PlistValue::Array a;
    for (qint64 v : values) a.push_back(PlistValue::integer(v));
    return PlistValue::array(std::move(a));
}

// A valid stored session with two events and no touches.
PlistValue::Dictionary storedSession()
{
    return {{"id", PlistValue::string("codex:1")},
            {"source", PlistValue::string("codex")},
            {"cwd", PlistValue::string("/r")},
            {"title", PlistValue::string("")},
            {"branches", PlistValue::array({PlistValue::string("main")})},
            {"dates", reals({100.0, 200.5})},
            {"touches", integers({})}};
}

} // namespace

TEST(AgentSource, NamesAreExact)
{
    EXPECT_EQ(AgentSources::fromName(u"claude"), AgentSource::claude);
    EXPECT_EQ(AgentSources::fromName(u"codex"), AgentSource::codex);
    EXPECT_EQ(AgentSources::fromName(u"copilot"), AgentSource::copilot);
    EXPECT_FALSE(AgentSources::fromName(u"Claude"));
    EXPECT_FALSE(AgentSources::fromName(u"claude "));
    EXPECT_FALSE(AgentSources::fromName(u""));
    const std::array<AgentSource, 3> order{AgentSource::claude, AgentSource::codex, AgentSource::copilot};
    EXPECT_EQ(AgentSources::allCases, order);
    for (const AgentSource s : AgentSources::allCases) EXPECT_EQ(AgentSources::fromName(AgentSources::name(s)), s);
}

TEST(AgentSession, StoredFormRoundTrip)
{
    AgentSession s;
    s.id = "claude:abc";
    s.source = AgentSource::claude;
    s.parentID = "claude:parent";
    s.cwd = QString::fromUtf8("/home/u/caf\xC3\xA9");
    s.title = "Fix the build";
    s.branches = {"main", "feature/x"};
    // Fractional instants, one before 2001 and one before 1970.
    for (const qint64 micros : {qint64(1765963287123457), qint64(978307199999999), qint64(-1), qint64(0),
                                qint64(4102444800000001)}) {
        s.events.push_back(AgentEvent{Instant::fromMicros(micros), micros % 2 != 0});
    }
    const std::optional<AgentSession> back = AgentSession::fromStored(s.toStored());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    ASSERT_EQ(back->events.size(), s.events.size());
    for (size_t i = 0; i < s.events.size(); ++i) EXPECT_EQ(back->events[i].date.micros, s.events[i].date.micros);
    EXPECT_EQ(back->cwd, s.cwd); // code points kept, not just equivalent
}

TEST(AgentSession, StoredFormLayout)
{
    AgentSession s;
    s.id = "codex:1";
    s.source = AgentSource::codex;
    const PlistValue empty = s.toStored();
    EXPECT_EQ(empty.member("dates")->asArray()->size(), 0u);
    EXPECT_EQ(empty.member("touches")->asArray()->size(), 0u);
    EXPECT_EQ(*empty.member("title")->asString(), "");
    EXPECT_EQ(empty.member("parentID"), nullptr);
    EXPECT_EQ(*empty.member("source")->asString(), "codex");

    s.events = {{Instant::fromMicros(978307201500000), false}, {Instant::fromMicros(978307202000000), true}};
    const PlistValue stored = s.toStored();
    EXPECT_EQ(*stored.member("dates"), reals({1.5, 2.0}));
    EXPECT_EQ(*stored.member("touches"), integers({1}));
}

TEST(AgentSession, ReadingStoredForms)
{
    struct Case {
        const char* name;
        void (*change)(PlistValue::Dictionary&);
        bool reads;
    };
    const Case cases[] = {
        {"as written", [](PlistValue::Dictionary&) {}, true},
        {"missing title", [](PlistValue::Dictionary& d) { d.erase("title"); }, false},
        {"missing cwd", [](PlistValue::Dictionary& d) { d.erase("cwd"); }, false},
        {"missing branches", [](PlistValue::Dictionary& d) { d.erase("branches"); }, false},
        {"missing dates", [](PlistValue::Dictionary& d) { d.erase("dates"); }, false},
        {"missing touches", [](PlistValue::Dictionary& d) { d.erase("touches"); }, false},
        {"source Claude", [](PlistValue::Dictionary& d) { d["source"] = PlistValue::string("Claude"); }, false},
        {"source with a space", [](PlistValue::Dictionary& d) { d["source"] = PlistValue::string("claude "); }, false},
        {"title of another kind", [](PlistValue::Dictionary& d) { d["title"] = PlistValue::integer(1); }, false},
        {"parentID of another kind", [](PlistValue::Dictionary& d) { d["parentID"] = PlistValue::boolean(true); },
         false},
        {"a branch of another kind", [](PlistValue::Dictionary& d) { d["branches"] = integers({1}); }, false},
        {"a date as text", [](PlistValue::Dictionary& d) { d["dates"] = PlistValue::array({PlistValue::string("1")}); },
         false},
        {"a date that is not finite", [](PlistValue::Dictionary& d) { d["dates"] = reals({INFINITY}); }, false},
        {"a date as a whole number", [](PlistValue::Dictionary& d) { d["dates"] = integers({5}); }, true},
        {"a touch as a real", [](PlistValue::Dictionary& d) { d["touches"] = reals({0.0}); }, false},
        {"a touch as a Boolean",
         [](PlistValue::Dictionary& d) { d["touches"] = PlistValue::array({PlistValue::boolean(true)}); }, false},
        {"unknown keys are ignored", [](PlistValue::Dictionary& d) { d["extra"] = PlistValue::data("x"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlistValue::Dictionary d = storedSession();
        c.change(d);
        EXPECT_EQ(AgentSession::fromStored(PlistValue::dictionary(d)).has_value(), c.reads);
    }
    EXPECT_FALSE(AgentSession::fromStored(PlistValue::array()));
}

TEST(AgentSession, TouchesMarkTheirPositionsOnly)
{
    PlistValue::Dictionary d = storedSession();
    d["touches"] = integers({0, 0, 5, -1});
    const std::optional<AgentSession> s = AgentSession::fromStored(PlistValue::dictionary(d));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->events.size(), 2u);
    EXPECT_TRUE(s->events[0].isTouch);
    EXPECT_FALSE(s->events[1].isTouch);
    EXPECT_EQ(s->parentID, std::nullopt);
    EXPECT_EQ(s->events[1].date.micros, 978307200000000 + 200500000);
    EXPECT_EQ(s->branches, QuorvelKit::TextSet({"main"}));
}
