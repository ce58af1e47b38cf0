// The hot-key registrar over a grabber in memory: identifiers, skipped and
// refused combinations, and presses.
#include "Services/HotKeys/HotKeys.h"

#include "MemoryHotKeyGrabber.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace HotKeysTests {

using namespace Quorvel;
using QuorvelPlatform::HotKeyGrabber;
using QuorvelPlatform::MemoryHotKeyGrabber;

namespace {

// The modifier value 0x1C0000 is 0x40000, 0x80000 and 0x100000 together. The first test sees it
// arrive at the grabber as control, alt and super.
constexpr KeyCombo kQuick{40, 0x1C0000};
constexpr KeyCombo kToggle{1, 0x1C0000};
constexpr KeyCombo kNew{45, 0x1C0000};

// HotKeys owns the grabber; the raw pointer is taken before the move and stays valid only as long
// as hotKeys lives. The actions capture the fixture's address, so it must stay in place while any
// of them can still run.
struct HotKeysFixture {
    HotKeysFixture()
    {
        auto owned = std::make_unique<MemoryHotKeyGrabber>();
        grabber = owned.get();
        hotKeys = std::make_unique<HotKeys>(std::move(owned));
    }
    QList<std::pair<KeyCombo, HotKeys::Action>> bindings(std::initializer_list<KeyCombo> combos)
    {
        QList<std::pair<KeyCombo, HotKeys::Action>> list;
        // Each action holds its own copy of the combination, so ran records which bindings fired,
        // and in what order, after the list itself is gone.
        for (const KeyCombo& combo : combos) list.append({combo, [this, combo] { ran.append(combo); }});
        return list;
    }
    MemoryHotKeyGrabber* grabber = nullptr;
    std::unique_ptr<HotKeys> hotKeys;
    QList<KeyCombo> ran;
};

TEST(HotKeys, IdentifiersKeepGrowingAcrossRegistrations)
{
    HotKeysFixture f;
    EXPECT_TRUE(f.hotKeys->register_(f.bindings({kQuick, kToggle, kNew})).isEmpty());
    EXPECT_EQ(f.grabber->held.size(), 3u);
    EXPECT_EQ(f.hotKeys->registered().begin()->first, 1u);
    EXPECT_EQ(f.hotKeys->registered().rbegin()->first, 3u);
    // Identifiers follow the order of the list, so 1 is kQuick, whose key code 40 reaches the
    // grabber as evdev code 37.
    const auto& first = f.grabber->held.at(1);
    EXPECT_EQ(first.evdevCode, 37);
    EXPECT_EQ(first.modifiers, HotKeyGrabber::Modifiers(HotKeyGrabber::Modifier::control) |
                                   HotKeyGrabber::Modifier::alt | HotKeyGrabber::Modifier::super);

    // Registering again replaces the whole set: 1 to 3 are released and the same combinations come
    // back as 4 to 6. A late press with an old identifier therefore cannot hit a new binding.
    EXPECT_TRUE(f.hotKeys->register_(f.bindings({kQuick, kToggle, kNew})).isEmpty());
    std::vector<unsigned> ids;
    for (const auto& [id, held] : f.grabber->held) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<unsigned>{4, 5, 6}));
    EXPECT_EQ(f.hotKeys->nextId(), 7u);

    f.hotKeys->register_({});
    EXPECT_TRUE(f.grabber->held.empty());
    EXPECT_TRUE(f.hotKeys->registered().empty());
}

TEST(HotKeys, CombinationsWithoutAnAnchoringModifierAreSkipped)
{
    HotKeysFixture f;
    const KeyCombo shiftOnly{40, 0x20000};
    const KeyCombo bare{40, 0};
    // Skipped combinations are not reported as refused, never reach the grabber and use up no
    // identifier, so kNew still gets 1.
    EXPECT_TRUE(f.hotKeys->register_(f.bindings({shiftOnly, bare, kNew})).isEmpty());
    EXPECT_EQ(f.grabber->grabs.size(), 1);
    EXPECT_EQ(f.hotKeys->registered().begin()->first, 1u);
}

TEST(HotKeys, RefusedCombinationsComeBackInOrderWhileTheOthersWork)
{
    HotKeysFixture f;
    const KeyCombo unknownKey{52, 0x40000};
    // Evdev code 31 is key code 1, so this makes the grabber turn down kToggle.
    f.grabber->refused.append({31, HotKeyGrabber::Modifiers(HotKeyGrabber::Modifier::control) |
                                       HotKeyGrabber::Modifier::alt | HotKeyGrabber::Modifier::super});
    // Two kinds of refusal end in one list, in the order of the bindings: key code 52 has no evdev
    // code, and kToggle is turned down by the grabber.
    EXPECT_EQ(f.hotKeys->register_(f.bindings({unknownKey, kQuick, kToggle, kNew})),
              (QList<KeyCombo>{unknownKey, kToggle}));
    EXPECT_EQ(f.hotKeys->registered().size(), 2u);

    QSignalSpy pressed(f.hotKeys.get(), &HotKeys::pressed);
    // The actions only append to ran, so the map is not changed while this loop walks it.
    for (const auto& [id, registration] : f.hotKeys->registered()) f.grabber->press(id, 1234);
    EXPECT_EQ(f.ran, (QList<KeyCombo>{kQuick, kNew}));
    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed.at(0).at(1).toULongLong(), 1234u);

    // Neither identifier is registered, so no action runs and ran keeps its two entries.
    f.grabber->press(99);
    f.grabber->press(3); // the refused one's id
    EXPECT_EQ(f.ran.size(), 2);
}

TEST(HotKeys, TheSameCombinationTwiceIsRefusedTheSecondTime)
{
    HotKeysFixture f;
    // The first kQuick stays registered and only the repeat is returned; three bindings lead to
    // two grabs.
    EXPECT_EQ(f.hotKeys->register_(f.bindings({kQuick, kToggle, kQuick})), (QList<KeyCombo>{kQuick}));
    EXPECT_EQ(f.grabber->grabs.size(), 2);
    ASSERT_EQ(f.hotKeys->registered().size(), 2u);
    for (const auto& [id, registration] : f.hotKeys->registered()) f.grabber->press(id, 1);
    EXPECT_EQ(f.ran, (QList<KeyCombo>{kQuick, kToggle}));
}

TEST(HotKeys, AnActionMayRegisterAgain)
{
    HotKeysFixture f;
    int runs = 0;
    // The action empties the very set it is run from, so the registrar must keep the callable
    // alive until it returns. The second press finds no identifier 1 and runs nothing.
    f.hotKeys->register_({{kQuick, [&] {
                               ++runs;
                               f.hotKeys->register_({});
                           }}});
    f.grabber->press(1);
    f.grabber->press(1);
    EXPECT_EQ(runs, 1);
}

} // namespace

} // namespace HotKeysTests
