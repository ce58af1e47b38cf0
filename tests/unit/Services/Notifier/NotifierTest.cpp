// The notifier over a notification centre in memory: its categories, posts
// and the clicks it hands on.
#include "Services/Notifier/Notifier.h"

#include "MemoryNotificationCenter.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelPlatform::MemoryNotificationCenter;
using QuorvelPlatform::NotificationAction;

namespace {

// The notifier owns the centre, and the raw pointer lets a test read what was posted and send
// clicks. Both callbacks write to order, which is how a test can tell whether activate ran before
// onAction. They capture the fixture's address, so it must not be moved.
struct NotifierFixture {
    NotifierFixture()
    {
        auto owned = std::make_unique<MemoryNotificationCenter>();
        center = owned.get();
        notifier = std::make_unique<Notifier>(std::move(owned));
        notifier->onAction = [this](std::optional<Notifier::Action> action, Notifier::Kind kind) {
            calls.append({action, kind});
            order.append(QStringLiteral("onAction"));
        };
        notifier->activate = [this] { order.append(QStringLiteral("activate")); };
    }
    MemoryNotificationCenter* center = nullptr;
    std::unique_ptr<Notifier> notifier;
    QList<std::pair<std::optional<Notifier::Action>, Notifier::Kind>> calls;
    QStringList order;
};

TEST(Notifier, RegistersTheNineBuiltInCategories)
{
    NotifierFixture f;
    const auto a = [](const char* id, const char* title, bool foreground = false) {
        return NotificationAction{QString::fromLatin1(id), QString::fromLatin1(title), foreground};
    };
    // The order of this table counts, since the categories are compared with it index by index.
    // Only the two "review" buttons are marked to bring the app to the front.
    const std::pair<const char*, QList<NotificationAction>> expected[] = {
        {"reminder", {a("startTimer", "Start Timer")}},
        {"focusDone", {a("stopTimer", "Stop Timer")}},
        {"breakOver", {a("continueEntry", "Continue")}},
        {"splitOffer", {a("split", "Split"), a("keep", "Keep as Is")}},
        {"quickEntry", {a("undo", "Undo")}},
        {"proposals", {a("review", "Review", true)}},
        {"switchOffer", {a("switchProject", "Switch"), a("keep", "Not Now")}},
        {"dayReview", {a("review", "Review", true)}},
        {"splitSaved", {a("undo", "Undo")}},
    };
    ASSERT_EQ(f.center->categories.size(), 9);
    // All nine categories arrive in a single update, made while the notifier is constructed. Later
    // checks count further updates from this 1.
    EXPECT_EQ(f.center->categoryUpdates, 1);
    for (qsizetype i = 0; i < 9; ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(f.center->categories[i].identifier, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(f.center->categories[i].actions, expected[i].second);
    }
    EXPECT_EQ(Notifier::allKinds().size(), 9);
    // Each kind must survive the way to its name and back, because a click carries only the name
    // of its category.
    for (Notifier::Kind kind : Notifier::allKinds()) EXPECT_EQ(Notifier::kindNamed(Notifier::name(kind)), kind);
    // Names are matched with their case. "default" is what the centre sends for a click on no
    // button, so it must not resolve to an action.
    EXPECT_FALSE(Notifier::kindNamed(QStringLiteral("Reminder")));
    EXPECT_FALSE(Notifier::actionNamed(QStringLiteral("default")));
}

TEST(Notifier, PostsReplaceByKindAndButtonsStayUntilReplaced)
{
    NotifierFixture f;
    f.notifier->post(Notifier::Kind::reminder, QStringLiteral("Track your time"), QStringLiteral("No timer runs."), true);
    f.notifier->post(Notifier::Kind::reminder, QStringLiteral("Still not tracking"), QString(), false);
    // The centre keeps a log of both posts, but shows only one. The kind's name serves as the
    // notification's identifier, so the second reminder takes the place of the first.
    ASSERT_EQ(f.center->added.size(), 2);
    EXPECT_EQ(f.center->shown.size(), 1);
    const auto shown = f.center->shown.value(QStringLiteral("reminder"));
    EXPECT_EQ(shown.title, QStringLiteral("Still not tracking"));
    EXPECT_EQ(shown.categoryIdentifier, QStringLiteral("reminder"));
    EXPECT_FALSE(shown.sound);
    EXPECT_EQ(f.center->categoryUpdates, 1); // no list: the categories stay

    // A list of buttons changes the titles for this one kind. They belong to the category and not
    // to the single post, so the categories have to be registered again.
    f.notifier->post(Notifier::Kind::switchOffer, QStringLiteral("Working on Acme?"), QString(), true,
                     Notifier::Buttons{{Notifier::Action::switchProject, QStringLiteral("Switch to Acme")},
                                       {Notifier::Action::keep, QStringLiteral("Not Now")}});
    EXPECT_EQ(f.center->categoryUpdates, 2);
    // The centre's set is replaced as a whole, so an update has to carry the eight unchanged
    // categories too or their buttons would be lost.
    EXPECT_EQ(f.center->categories.size(), 9); // all nine again
    const QList<NotificationAction> offer{{QStringLiteral("switchProject"), QStringLiteral("Switch to Acme"), false},
                                          {QStringLiteral("keep"), QStringLiteral("Not Now"), false}};
    EXPECT_EQ(f.center->category(QStringLiteral("switchOffer"))->actions, offer);
    // Posting without a list does not restore the built-in titles: "Switch to Acme" stays until
    // another list replaces it.
    f.notifier->post(Notifier::Kind::switchOffer, QStringLiteral("Working on Acme?"), QString(), true);
    EXPECT_EQ(f.center->category(QStringLiteral("switchOffer"))->actions, offer);

    // A day review with a list loses the button's bringing to the front.
    f.notifier->post(Notifier::Kind::dayReview, QStringLiteral("Review your day"), QString(), true,
                     Notifier::Buttons{{Notifier::Action::review, QStringLiteral("Review")}});
    EXPECT_FALSE(f.center->category(QStringLiteral("dayReview"))->actions.at(0).foreground);
    // An empty list is not the same as no list: it takes the built-in "Undo" button away, whereas
    // leaving the argument out would keep it.
    f.notifier->post(Notifier::Kind::quickEntry, QStringLiteral("Saved"), QString(), false, Notifier::Buttons{});
    EXPECT_TRUE(f.center->category(QStringLiteral("quickEntry"))->actions.isEmpty());

    f.notifier->remove(Notifier::Kind::switchOffer);
    EXPECT_FALSE(f.center->shown.contains(QStringLiteral("switchOffer")));
}

TEST(Notifier, ClicksReachOnActionWithTheirKind)
{
    NotifierFixture f;
    using A = Notifier::Action;
    using K = Notifier::Kind;
    // Unknown names do not lose the click. "default" and "launch" both give no action but keep
    // their kind, and the unknown category "somethingElse" falls back to reminder while its action
    // startTimer is kept.
    f.center->respond(QStringLiteral("default"), QStringLiteral("proposals"));
    f.center->respond(QStringLiteral("keep"), QStringLiteral("switchOffer"));
    f.center->respond(QStringLiteral("startTimer"), QStringLiteral("somethingElse"));
    f.center->respond(QStringLiteral("launch"), QStringLiteral("splitOffer"));
    EXPECT_EQ(f.calls, (QList<std::pair<std::optional<A>, K>>{
                           {std::nullopt, K::proposals}, {A::keep, K::switchOffer}, {A::startTimer, K::reminder},
                           {std::nullopt, K::splitOffer}}));
    // None of the four clicks was on a button that opens the app, so activate has not run.
    EXPECT_FALSE(f.order.contains(QStringLiteral("activate")));

    // "Review" brings the app to the front first.
    f.order.clear();
    // This is the fifth recorded call. The app has to be in front before the handler runs, so the
    // order of the two entries is checked and not just their presence.
    f.center->respond(QStringLiteral("review"), QStringLiteral("proposals"));
    EXPECT_EQ(f.order, (QStringList{QStringLiteral("activate"), QStringLiteral("onAction")}));

    // Without a handler a click is taken and dropped.
    f.notifier->onAction = nullptr;
    f.center->respond(QStringLiteral("keep"), QStringLiteral("switchOffer"));
    // Four clicks and then "review" make five; the last one added nothing and did not fail on the
    // empty handler.
    EXPECT_EQ(f.calls.size(), 5);
}

} // namespace
