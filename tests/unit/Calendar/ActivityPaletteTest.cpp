/*
 * Checks how a repository's key becomes a colour: the text is hashed from a seed, the hash picks
 * one of eight palette entries, and three consumers must agree on the result. The first two tests
 * pin the hash and the palette to fixed values. The last pushes one hand-built day through a focus
 * lane, an agent lane and the details model, and compares each with the colour asked for directly.
 */
#include "Calendar/ActivityLane/ActivityBars.h"
#include "Calendar/ActivityLane/ActivityDetails.h"
#include "Calendar/ActivityLane/ActivityLaneModel.h"
#include "Kit/ActivityPalette.h"
#include "Kit/Brand.h"
#include "Support/Fnv1a.h"
#include "unit/Calendar/CalendarFixtures.h"

#include <gtest/gtest.h>

namespace ActivityPaletteTests {

using namespace CalendarTest;
using Quorvel::stableHash;

TEST(ActivityPalette, HashesTheUtf8BytesFromTheSeed)
{
    constexpr quint64 basis = 0xcbf29ce484222325ULL;
    EXPECT_EQ(stableHash(basis, QString()), basis);
    EXPECT_EQ(stableHash(42, QString()), 42u);
    EXPECT_EQ(stableHash(basis, QStringLiteral("a")), 0xaf63dc4c8601ec8cULL);
    // "é" is the two bytes C3 A9, not its one UTF-16 unit.
    EXPECT_EQ(stableHash(basis, QStringLiteral("\u00E9")), QuorvelKit::fnv1a64(QByteArrayView("\xC3\xA9")));
    // E9 is the Latin-1 byte of the same letter, so hashing a Latin-1 conversion would fail here.
    EXPECT_NE(stableHash(basis, QStringLiteral("\u00E9")), QuorvelKit::fnv1a64(QByteArrayView("\xE9")));
}

TEST(ActivityPalette, PicksTheColourAtTheHashModuloEight)
{
    ASSERT_EQ(Quorvel::activityPalette().size(), 8u);
    EXPECT_EQ(Quorvel::activityPalette()[0], QColor(0x49, 0x7C, 0xC4));
    EXPECT_EQ(Quorvel::activityPalette()[7], QColor(0xBA, 0x68, 0x58));
    // The hash of "a" from the basis above ends in hex 8c, which is 140, and 140 modulo 8 is 4.
    EXPECT_EQ(Quorvel::activityPaletteIndex(QStringLiteral("a")), 4);
    EXPECT_EQ(Quorvel::repositoryColor(QStringLiteral("a")), Quorvel::colorFromHex(QStringLiteral("#799643")));
}

// One repository has one colour in the focus bar, the run bar and the details' swatch.
TEST(ActivityPalette, OneKeyGivesOneColourOnEveryBar)
{
    const QuorvelKit::UserTime time = utc();
    QuorvelKit::ActivityDay activity;
    activity.day = day;
    const ActivityRepository web = repo(QStringLiteral("web"));
    QuorvelKit::AttentionSegment segment;
    segment.repository = web;
    segment.range = span(at(9), at(10));
    segment.sessionIDs.insert(QStringLiteral("claude:1"));
    activity.attention.push_back(segment);
    activity.blocks.push_back(segment.range);
    // run() defaults to the "web" repository, so the run has the same key as the attention
    // segment; it also shares its session ID.
    activity.runs.push_back(run(QStringLiteral("claude:1"), at(9), at(10)));
    const QColor expected = Quorvel::repositoryColor(web.key);

    Quorvel::ActivityLaneModel focus;
    focus.setTime(QVariant::fromValue(time));
    focus.setDay(QVariant::fromValue(activity));
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.rows()[0].segments[0].toMap()[QStringLiteral("color")].value<QColor>(), expected);

    Quorvel::ActivityLaneModel agent;
    agent.setSource(QStringLiteral("claude"));
    agent.setTime(QVariant::fromValue(time));
    agent.setDay(QVariant::fromValue(activity));
    ASSERT_EQ(agent.count(), 1);
    EXPECT_EQ(agent.rows()[0].color, expected);

    Quorvel::ActivityDetailsModel details;
    // The details get their input through the agent row's ID, so the lane must have its day first.
    details.setInput(agent.detailsFor(agent.rows()[0].id));
    ASSERT_EQ(details.repositories().size(), 1);
    EXPECT_EQ(details.repositories()[0].toMap()[QStringLiteral("color")].value<QColor>(), expected);
}

} // namespace ActivityPaletteTests
