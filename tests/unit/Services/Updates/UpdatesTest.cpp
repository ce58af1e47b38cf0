/*
 * Checks how Updates wraps an update backend, using a counting backend in place of a real one. The
 * wrapper gets its backend from a factory, which it calls only when it is enabled and has a key;
 * without a backend it stays unavailable and its calls have no effect outside itself. While a
 * backend is present, the automatic-check flag goes down to it and its can-check reports come back
 * up as signals. The tests keep their own share of the backend, so they can read its counters and
 * send reports even after the wrapper is gone.
 */
#include "Services/Updates/UpdaterBackend.h"
#include "Services/Updates/Updates.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Quorvel::Updates;
using Quorvel::UpdaterBackend;

namespace {

// A backend that counts what the wrapper asks of it.
class CountingBackend final : public UpdaterBackend {
public:
    bool automaticallyChecks() const override
    {
        ++reads;
        return automatic;
    }
    void setAutomaticallyChecks(bool on) override
    {
        ++writes;
        automatic = on;
    }
    bool canCheck() const override { return can; }
    void checkForUpdates() override { ++checks; }

    // Stores the value before emitting, so a slot that asks canCheck() sees the same answer as the
    // signal carries. It emits even when the value is unchanged, which lets a test send the same
    // report twice.
    void report(bool value)
    {
        can = value;
        emit canCheckChanged(value);
    }

    bool automatic = false;
    bool can = false;
    mutable int reads = 0;
    int writes = 0;
    int checks = 0;
};

// Hands out one shared backend and counts the requests. The function from make() captures this
// object by pointer, so the factory must outlive each call of that function.
struct CountingFactory {
    std::shared_ptr<CountingBackend> backend = std::make_shared<CountingBackend>();
    int calls = 0;
    Updates::BackendFactory make()
    {
        return [this](const QString&) {
            ++calls;
            return backend;
        };
    }
};

const QString signingKey = QStringLiteral("ed25519:Zm9vYmFy");

} // namespace

TEST(Updates, IsAvailableOnlyWhenEnabledWithAKeyAndABackend)
{
    // The factory count shows where the wrapper gives up: when disabled or without a key it must
    // not ask for a backend at all (0 calls), while a missing backend is only noticed by asking (1
    // call).
    const struct {
        const char* name;
        bool enabled;
        QString key;
        bool withBackend;
        bool available;
        int factoryCalls;
    } cases[] = {
        {"a test host, with a key", false, signingKey, true, false, 0},
        {"no key", true, QString(), true, false, 0},
        {"no backend (Linux)", true, signingKey, false, false, 1},
        {"everything", true, signingKey, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingFactory factory;
        factory.backend->can = true;
        Updates::BackendFactory make = factory.make();
        // Replaces the factory by one that still counts but returns null. The counting backend is
        // then never handed over, so its number of checks has to stay 0.
        if (!c.withBackend)
            make = [&factory](const QString&) {
                ++factory.calls;
                return std::shared_ptr<UpdaterBackend>();
            };
        Updates updates(c.enabled, c.key, make);
        EXPECT_EQ(updates.isAvailable(), c.available);
        EXPECT_EQ(updates.canCheck(), c.available); // the first report is true
        EXPECT_EQ(factory.calls, c.factoryCalls);
        updates.checkForUpdates();
        EXPECT_EQ(factory.backend->checks, c.available ? 1 : 0);
    }
    // The system's factory gives none: the distribution updates the app.
    EXPECT_FALSE(Updates(true, signingKey, &Updates::systemBackend).isAvailable());
}

TEST(Updates, PushesTheAutomaticCheckOnlyWhenTheBackendHoldsAnother)
{
    CountingFactory factory;
    factory.backend->automatic = true;
    Updates updates(true, signingKey, factory.make());
    // The backend already checks automatically, and the wrapper takes that value over at
    // construction.
    EXPECT_TRUE(updates.checksAutomatically());
    QSignalSpy changed(&updates, &Updates::checksAutomaticallyChanged);

    // Both sides already hold true, so nothing is written and no change is announced.
    updates.setChecksAutomatically(true);
    EXPECT_EQ(factory.backend->writes, 0);
    EXPECT_EQ(changed.count(), 0);

    updates.setChecksAutomatically(false);
    EXPECT_EQ(factory.backend->writes, 1);
    EXPECT_FALSE(factory.backend->automatic);
    EXPECT_EQ(changed.count(), 1);

    // Unavailable: only the wrapper's flag changes.
    CountingFactory unused;
    Updates off(false, signingKey, unused.make());
    off.setChecksAutomatically(true);
    EXPECT_TRUE(off.checksAutomatically());
    EXPECT_EQ(unused.backend->writes, 0);
}

TEST(Updates, FollowsTheCanCheckReportsWhileItLives)
{
    CountingFactory factory;
    std::shared_ptr<CountingBackend> backend = factory.backend;
    auto updates = std::make_unique<Updates>(true, signingKey, factory.make());
    EXPECT_FALSE(updates->canCheck());
    QSignalSpy changed(updates.get(), &Updates::canCheckChanged);
    backend->report(true);
    // The repeated report must be filtered by the wrapper: the backend emits twice, yet the spy
    // below counts one change.
    backend->report(true);
    EXPECT_TRUE(updates->canCheck());
    EXPECT_EQ(changed.count(), 1);

    // A report after the wrapper is gone reaches nothing.
    updates.reset();
    backend->report(false);
    backend->report(true);
    // The two owners left are the local pointer and the factory's member. A third would mean that
    // the destroyed wrapper's share is still held somewhere.
    EXPECT_EQ(backend.use_count(), 2);
}
