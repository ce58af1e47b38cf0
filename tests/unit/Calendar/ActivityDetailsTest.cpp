/*
 * Checks what the details of a stretch of activity show: the order of the sessions, prompts and
 * agent time within the range, branch lines and length texts. Small builders make sessions, focus
 * shares and a complete input, which goes either to the free functions or to ActivityDetailsModel,
 * whose rows are read back as variant maps. Shares name their sessions by id, so a session appears
 * only if a share lists the id it has in the day.
 */
#include "Calendar/ActivityLane/ActivityDetails.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <gtest/gtest.h>

namespace ActivityDetailsTests {

using namespace CalendarTest;
namespace Details = Quorvel::ActivityDetails;
using QuorvelKit::AgentSession;

namespace {

// Each time in prompts becomes one event of the kind promptCount() counts. Without prompts the
// session still exists and sorts after those that have some.
AgentSession detailsSession(const QString& id, const QString& title, std::vector<Instant> prompts = {},
                     QuorvelKit::TextSet branches = {})
{
    AgentSession s;
    s.id = id;
    s.title = title;
    s.branches = std::move(branches);
    for (Instant p : prompts) s.events.push_back(QuorvelKit::AgentEvent{p, true});
    return s;
}

// The range is fixed at 09:00 to 10:00 in UTC; tests that need another one change it in the
// result. Without a switches value the length text shows the duration alone.
Details::Input input(std::vector<AgentSession> sessions, std::vector<QuorvelKit::FocusShare> shares,
                     std::optional<qint64> switches = std::nullopt)
{
    QuorvelKit::ActivityDay activity;
    activity.day = day;
    activity.sessions = std::move(sessions);
    return Details::Input{QStringLiteral("Focus"), span(at(9), at(10)), std::move(shares), switches, activity, utc()};
}

QuorvelKit::FocusShare focusShare(const QString& name, std::initializer_list<QString> sessions, bool isRepository = true,
                             double seconds = 1800)
{
    return QuorvelKit::FocusShare{repo(name, isRepository), seconds, QuorvelKit::TextSet(sessions)};
}

QStringList sessionIds(const std::vector<AgentSession>& sessions)
{
    QStringList result;
    for (const AgentSession& s : sessions) result.append(s.id);
    return result;
}

} // namespace

TEST(ActivityDetails, OrdersSessionsByPromptsThenTitleDescending)
{
    // "busy" leads with three prompts in spite of its title; "a", "b" and "u" have two each, so
    // their titles decide; "t1" and "t2" have none. "other" has a prompt but no share lists it, so
    // it is left out.
    const Details::Input in = input(
        {detailsSession("a", "Alpha", {at(9, 10), at(9, 20)}), detailsSession("b", "Beta", {at(9, 10), at(9, 20)}),
         detailsSession("u", "", {at(9, 30), at(9, 40)}), detailsSession("busy", "Zed", {at(9, 1), at(9, 2), at(9, 3)}),
         detailsSession("t1", "Same"), detailsSession("t2", "Same"), detailsSession("other", "Not shown", {at(9, 5)})},
        {focusShare("web", {"a", "b", "u", "busy", "t1", "t2"})});
    // Beta before Alpha; the empty title after the titled ones; full ties keep the day's order.
    EXPECT_EQ(sessionIds(Details::sessions(in)), (QStringList{"busy", "b", "a", "u", "t1", "t2"}));
}

TEST(ActivityDetails, CountsPromptsAndAgentTimeInsideTheRange)
{
    Details::Input in = input({detailsSession("s", "Work", {at(9), at(10), at(8, 59), at(10, 1)})}, {focusShare("web", {"s"})});
    // A reference into the input's own list. It stays valid because the lines below change only
    // the runs and the range, never the sessions.
    const AgentSession& s = in.day.sessions[0];
    EXPECT_EQ(Details::promptCount(s, in.range), 2); // both ends count
    // Runs are cut to the range 09:00 to 10:00: the first gives 15 minutes and the second 10,
    // together 25. The third lies outside, and the last belongs to another session.
    in.day.runs = {run("s", at(8, 30), at(9, 15)), run("s", at(9, 50), at(10, 30)), run("s", at(11), at(12)),
                   run("x", at(9), at(10))};
    EXPECT_DOUBLE_EQ(Details::agentTime(s, in.day, in.range), 25 * 60);
    EXPECT_EQ(Details::sessionDetail(s, in), QStringLiteral("2 prompts \u00B7 agent 25m"));
    // No prompt and no run falls in this quarter of an hour. The prompt part then disappears,
    // while the agent time stays as 0m.
    in.range = span(at(9, 30), at(9, 45));
    EXPECT_EQ(Details::sessionDetail(s, in), QStringLiteral("agent 0m"));
    // Holds the prompt at 09:00 and the first 15 minutes of agent time; one prompt takes the
    // singular.
    in.range = span(at(9), at(9, 30));
    EXPECT_EQ(Details::sessionDetail(s, in), QStringLiteral("1 prompt \u00B7 agent 15m"));
}

TEST(ActivityDetails, BranchLines)
{
    const Details::Input in = input({detailsSession("a", "A", {}, {"main", "feature/x"}), detailsSession("b", "B", {}, {"main"}),
                                     detailsSession("n", "N")},
                                    {});
    // The branches of all the share's sessions are merged and sorted, so "main" appears once
    // though both sessions have it. A share whose sessions have no branches gets no line.
    EXPECT_EQ(Details::branchLine(focusShare("web", {"a", "b"}), in.day), QStringLiteral("feature/x, main"));
    EXPECT_EQ(Details::branchLine(focusShare("web", {"n"}), in.day), std::nullopt);

    // "Not a repository" hides the branch line whatever the sessions' branches.
    Quorvel::ActivityDetailsModel model;
    // The last argument marks the share as not a repository. Its session "a" does have branches,
    // so the empty line below comes from that mark.
    model.setInput(input(in.day.sessions, {focusShare("notes", {"a"}, false)}));
    const QVariantMap row = model.repositories()[0].toMap();
    EXPECT_TRUE(row[QStringLiteral("notRepository")].toBool());
    EXPECT_EQ(row[QStringLiteral("branches")].toString(), QString());
    // One share has no duration on the right; two have.
    EXPECT_EQ(row[QStringLiteral("duration")].toString(), QString());
    // With two shares each row shows its own time; the second has 900 s, which is 15m.
    model.setInput(input(in.day.sessions, {focusShare("web", {"a"}), focusShare("api", {"b"}, true, 900)}));
    EXPECT_EQ(model.repositories()[1].toMap()[QStringLiteral("duration")].toString(), QStringLiteral("15m"));
}

TEST(ActivityDetails, HeadingAndSessionRows)
{
    std::vector<AgentSession> nine;
    QStringList ids;
    for (int i = 0; i < 9; ++i) {
        nine.push_back(detailsSession(QStringLiteral("s%1").arg(i), QStringLiteral("Task %1").arg(i)));
        ids.append(nine.back().id);
    }
    QuorvelKit::FocusShare all = focusShare("web", {});
    // The ids are made in a loop, so they can't go through focusShare()'s initializer list and are
    // added afterwards.
    for (const QString& id : ids) all.sessionIDs.insert(id);

    Quorvel::ActivityDetailsModel model;
    model.setInput(input(nine, {all}, 0));
    EXPECT_EQ(model.heading(), QStringLiteral("Focus"));
    EXPECT_EQ(model.rangeText(), QStringLiteral("09:00 \u2013 10:00"));
    // The count of 0 switches is left out of the text, just like a missing count; a count of 1 is
    // shown further down.
    EXPECT_EQ(model.lengthText(), QStringLiteral("1h 00m"));
    // At most six rows are shown, and the other three of the nine are only counted in the text
    // below.
    EXPECT_EQ(model.sessions().size(), 6);
    EXPECT_EQ(model.moreText(), QStringLiteral("3 more sessions"));

    model.setInput(input({detailsSession("u", "")}, {focusShare("web", {"u"})}, 1));
    EXPECT_EQ(model.lengthText(), QStringLiteral("1h 00m \u00B7 1 switches"));
    EXPECT_EQ(model.sessions()[0].toMap()[QStringLiteral("title")].toString(), QStringLiteral("Untitled session"));
    EXPECT_EQ(model.sessions()[0].toMap()[QStringLiteral("agent")].toString(), QStringLiteral("Claude"));
    EXPECT_EQ(model.moreText(), QString());

    // No matching session: no rows (the view shows no divider).
    model.setInput(input({detailsSession("u", "")}, {focusShare("web", {"other"})}));
    EXPECT_TRUE(model.sessions().isEmpty());
    // Six sessions fill the rows exactly, leaving none to announce.
    EXPECT_EQ(Details::moreText(6), std::nullopt);
}

} // namespace ActivityDetailsTests
