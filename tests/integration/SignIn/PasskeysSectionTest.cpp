// The account's passkeys over the stateful stand-in: the list and its empty
// text, adding on the hosted server (with and without a password), the name
// and count limits, and removal with its reload.

#include "integration/AuthHarness.h"

#include "Kit/Notices/Notices.h"
#include "Settings/AccountSettings/PasskeysSectionModel.h"
#include "Time/UserTime.h"

#include <QLocale>

namespace {

using namespace AuthTesting;
using Quorvel::PasskeysSectionModel;

// Runs the settings section for passkeys against a test server and checks its list, its rules for
// adding and its removal dialog. Tests bring the model to the wanted state first, attach it with
// setApp and then load the list. Adding takes two posts, one for the options and one to save the
// new passkey, with the passkey authorization in between. Removal is a question followed by a
// confirmation. The text for the date is tested separately, without a server.
const QByteArray listPath = "/api/me/passkeys";
const QByteArray optionsPath = "/api/me/passkeys/options";

// The creation time is fixed, so the removal test can compare the row's date with the same instant
// given in microseconds.
QJsonObject passkey(const QString& id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
            {QStringLiteral("createdAt"), QStringLiteral("2026-03-05T10:00:00Z")}};
}

// Numbers the entries from 0, so a count of 10 gives k0 to k9 with distinct IDs and names.
QList<QJsonObject> passkeyList(int count)
{
    QList<QJsonObject> list;
    for (int i = 0; i < count; ++i) list.append(passkey(QStringLiteral("k%1").arg(i), QStringLiteral("Key %1").arg(i)));
    return list;
}

class PasskeysSectionTest : public SignInHarness {
protected:
    // Signed in on the hosted server over https, where passkeys can be added.
    void signInHosted()
    {
        // The order matters: the model has to exist before it can sign in, and the section is
        // attached once the user is signed in.
        startHosted();
        QuorvelTest::waitFor(model->signIn(email, password));
        ASSERT_EQ(model->phaseKind(), PhaseKind::signedIn);
        section.setApp(model.get());
    }

    // Waits on loading(), which is already true before the first answer. A test that needs the
    // result of a later load waits on the rows instead.
    void loadSection()
    {
        section.load();
        ASSERT_TRUE(runUntil([&] { return !section.loading(); }));
    }

    PasskeysSectionModel section;
};

// An unanswered list must not look like an empty one: before load is called the section counts as
// loading and shows no empty text.
TEST_F(PasskeysSectionTest, TheEmptyTextShowsOnlyAfterTheFirstAnswer)
{
    signInHosted();
    EXPECT_TRUE(section.loading());
    EXPECT_FALSE(section.showsEmpty());
    loadSection();
    EXPECT_TRUE(section.showsEmpty());
    EXPECT_EQ(section.passkeys().count(), 0);
    EXPECT_TRUE(section.offersAdding());
}

// Changes one condition at a time, with the others met, so that a false canAdd can be traced to
// the count, the name or the password.
TEST_F(PasskeysSectionTest, AddingIsOfferedUpToTenPasskeysWithANameOfAtMost100Characters)
{
    signInHosted();
    server.account().setPasskeys(email, passkeyList(10));
    loadSection();
    section.setName(QStringLiteral("Laptop"));
    section.setPassword(password);
    // Name and password are filled in, which leaves the ten existing passkeys as the reason for
    // the refusal.
    EXPECT_FALSE(section.canAdd());

    server.account().setPasskeys(email, passkeyList(9));
    loadSection();
    section.load();
    // Waiting for nine rows keeps the next check from running on the ten rows of the earlier
    // answer.
    ASSERT_TRUE(runUntil([&] { return section.passkeys().count() == 9; }));
    EXPECT_TRUE(section.canAdd());
    section.setName(QStringLiteral("   "));
    EXPECT_FALSE(section.canAdd());
    section.setName(QStringLiteral("Laptop"));
    section.setPassword(QString());
    // This account has a password, so adding a passkey requires it.
    EXPECT_FALSE(section.canAdd());

    // 101 user-perceived characters are refused before anything is sent; 100 pass.
    section.setPassword(password);
    // 101 characters of two UTF-16 units each.
    section.setName(QStringLiteral("e\u0301").repeated(101));
    section.add();
    EXPECT_EQ(section.error(), QStringLiteral("Use a name of at most 100 characters."));
    EXPECT_FALSE(section.pending());
    EXPECT_EQ(requests("POST", optionsPath), 0);

    server.script("POST", optionsPath, optionsAnswer(registrationOptions(QStringLiteral("localhost")), std::nullopt));
    // The second answer, for saving. Both are queued in advance because add goes through the two
    // requests without stopping.
    server.script("POST", listPath, QuorvelStandin::Answer::json(200, compact(passkey("new", "Laptop"))));
    // As typed the name has 102 characters; without the two leading spaces it has 100 and passes,
    // so the limit applies to the trimmed text.
    section.setName(QStringLiteral("  ") + QStringLiteral("e\u0301").repeated(100));
    section.add();
    EXPECT_TRUE(section.pending());
    EXPECT_EQ(section.error(), QString());
    ASSERT_TRUE(runUntil([&] { return !section.pending(); }));
    EXPECT_EQ(section.error(), QString());
    // Success empties both inputs, in contrast to a failure, which keeps the name.
    EXPECT_EQ(section.name(), QString());
    EXPECT_EQ(section.password(), QString());
    ASSERT_TRUE(model->notices()->current());
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Passkey added"));
    const auto saved = server.requests();
    QJsonObject body;
    // The method is compared too, since another kind of request on the same path would replace the
    // body with its own.
    for (const auto& r : saved)
        if (r.method == "POST" && r.path == listPath) body = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(body.value(QLatin1String("name")).toString(), QStringLiteral("e\u0301").repeated(100));
}

TEST_F(PasskeysSectionTest, AnAccountWithoutAPasswordAddsWithNone)
{
    // Set before signing in, so that the user the model loads already lacks a password.
    server.account().setHasPassword(email, false);
    signInHosted();
    loadSection();
    EXPECT_FALSE(section.hasPassword());
    EXPECT_EQ(section.explanation(),
              QStringLiteral("Passkeys are unavailable on Linux. Sign in with Google or Apple; the passkeys listed here "
                             "work on your other devices."));
    EXPECT_EQ(section.removalMessage(), QStringLiteral("You can still sign in with Google or Apple, or with another passkey."));
    section.setName(QStringLiteral("Laptop"));
    // The name alone is enough here, as no password was set on the section.
    EXPECT_TRUE(section.canAdd());

    // The sheet fails: the name stays, the message shows.
    passkeys->fails = QuorvelKit::PasskeyError::cancelled();
    // Just the options are scripted: the fake fails before there is anything to save.
    server.script("POST", optionsPath, optionsAnswer(registrationOptions(QStringLiteral("localhost")), std::nullopt));
    section.add();
    ASSERT_TRUE(runUntil([&] { return !section.pending(); }));
    EXPECT_EQ(section.error(), QStringLiteral("The passkey request was cancelled. You can try again."));
    EXPECT_EQ(section.name(), QStringLiteral("Laptop"));
    QJsonObject body;
    for (const auto& r : server.requests())
        if (r.path == optionsPath) body = QJsonDocument::fromJson(r.body).object();
    // The key must be missing altogether; an empty password in the body would not do.
    EXPECT_FALSE(body.contains(QLatin1String("password")));
}

// Without a loaded user the section falls back to assuming a password, which decides the wording
// of the explanation. Adding is not offered.
TEST_F(PasskeysSectionTest, AnAbsentUserCountsAsHavingAPassword)
{
    startSignedOut();
    section.setApp(model.get());
    EXPECT_TRUE(section.hasPassword());
    EXPECT_FALSE(section.offersAdding());
    EXPECT_EQ(section.explanation(), QStringLiteral("Passkeys are unavailable on Linux. Sign in with your password; "
                                                    "the passkeys listed here work on your other devices."));
}

TEST_F(PasskeysSectionTest, RemovalAsksFirstAndAFailedRemovalReloads)
{
    signInHosted();
    server.account().setPasskeys(email, {passkey("k1", "Laptop"), passkey("k2", "Phone")});
    loadSection();
    ASSERT_EQ(section.passkeys().count(), 2);
    const QuorvelKit::UserTime time = QuorvelKit::UserTime::fromMe(*model->me());
    // 2026-03-05 10:00 UTC, the creation time in the test data. The expected text is made with the
    // same function, zone and locale, so it does not depend on the machine's settings.
    EXPECT_EQ(section.passkeys().row(0).added,
              PasskeysSectionModel::addedText(QuorvelAPI::Instant::fromMicros(1772704800000000), time, QLocale()));

    section.askRemove(QStringLiteral("k1"));
    EXPECT_TRUE(section.removing());
    EXPECT_EQ(section.removeTitle(), QStringLiteral("Remove Laptop"));
    section.cancelRemove();
    EXPECT_FALSE(section.removing());
    // Asking and then cancelling must send nothing.
    EXPECT_EQ(requests("DELETE", "/api/me/passkeys/k1"), 0);

    section.askRemove(QStringLiteral("k1"));
    section.confirmRemove();
    EXPECT_TRUE(section.pending());
    ASSERT_TRUE(runUntil([&] { return !section.pending(); }));
    EXPECT_EQ(section.passkeys().count(), 1);
    EXPECT_EQ(model->notices()->current()->text(), QStringLiteral("Passkey removed"));

    // Gone on the server meanwhile: the error shows and the list is read again.
    server.account().setPasskeys(email, {});
    // The section still lists k2 although the server has dropped it, so the question can be asked
    // and the refusal comes from the server.
    section.askRemove(QStringLiteral("k2"));
    section.confirmRemove();
    ASSERT_TRUE(runUntil([&] { return !section.pending(); }));
    EXPECT_EQ(section.error(), QStringLiteral("The passkey was not found."));
    // The count falls from 1 to 0 through the reload, as the failed removal itself deleted
    // nothing.
    EXPECT_EQ(section.passkeys().count(), 0);
    EXPECT_TRUE(section.showsEmpty());
}

// A plain TEST, since the function needs just an instant, a time setting and a locale.
TEST(PasskeyAddedText, UsesTheAbbreviatedDateInTheUsersZone)
{
    const auto zone = QuorvelKit::UserTime::timeZoneNamed(QStringLiteral("Pacific/Auckland"));
    const QuorvelKit::UserTime time(*zone, 1, false, QuorvelKit::Durations::Format::hms);
    // 2026-03-05 12:30 UTC is already 6 March in Auckland.
    const auto instant = QuorvelAPI::Instant::fromMicros(1772713800000000);
    // Auckland is 13 hours ahead of UTC at this date, so 12:30 becomes 01:30 on the next day. The
    // locale is given explicitly to fix the month's name and the order of the parts.
    EXPECT_EQ(PasskeysSectionModel::addedText(instant, time, QLocale(QStringLiteral("en_US"))),
              QStringLiteral("Added Mar 6, 2026"));
}

} // namespace
