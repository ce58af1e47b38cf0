// A seeded property: whatever the server's faults (refusals, connections
// closed before or after the request was applied), its entries end up as the
// user's changes applied in order, each entry once.
#include "OutboxHarness.h"

#include <iostream>
#include <map>
#include <random>

namespace {

using namespace OutboxTesting;

// What the user made of an entry, as the tracker would show it.
struct ModelEntry {
    QString description;
    int start = 0;
    std::optional<int> stop;
    bool deleted = false;
};

class OutboxOrdering : public OutboxHarness {
protected:
    // The version the app last heard from the server, as the tracker keeps it.
    std::map<QString, QString> known;

    std::optional<QString> knownVersion(const QString& id) const
    {
        const auto found = known.find(id);
        if (found == known.end()) return std::nullopt;
        return found->second;
    }

    // Runs one seed; the user makes `count` changes over three live entries.
    // The user's choices and the server's faults come from two generators of
    // the one seed, so a seed replays the same run whatever the timing.
    void runSeed(unsigned seed, int count)
    {
        std::seed_seq choices{seed, 1u};
        std::seed_seq faults{seed, 2u};
        std::mt19937 random(choices);
        auto faultRandom = std::make_shared<std::mt19937>(faults);
        auto chance = [&random](int percent) { return int(random() % 100) < percent; };
        server.faults().setChooser([faultRandom](const RecordedRequest& request)
                                       -> std::optional<QuorvelStandin::StandinFaults::Fault> {
            if (!request.path.startsWith(entriesPath)) return std::nullopt;
            const int roll = int((*faultRandom)() % 100);
            if (roll < 12) return QuorvelStandin::StandinFaults::Fault::status(
                Answer::problem(503, R"({"status":503,"title":"Busy"})"));
            if (roll < 24) return QuorvelStandin::StandinFaults::Fault::drop();
            // Applied, but the answer never arrives.
            if (roll < 36) return QuorvelStandin::StandinFaults::Fault::applyThenClose();
            return std::nullopt;
        });

        std::map<QString, ModelEntry> model;
        std::vector<QString> live;
        int made = 0;
        std::vector<std::shared_ptr<Submission>> submissions;
        for (int i = 0; i < count; ++i) {
            EntryChange change = EntryChange::delete_(QString(), workspace, std::nullopt);
            if (live.size() < 3 && (live.empty() || chance(30))) {
                const QString id = QStringLiteral("s%1-e%2").arg(seed).arg(++made);
                ModelEntry e{QStringLiteral("d%1").arg(i), i * 100, std::nullopt, false};
                if (chance(50)) e.stop = e.start + 30;
                // One timer runs: a new running entry stops the one that ran.
                if (!e.stop)
                    for (auto& [otherId, other] : model)
                        if (!other.deleted && !other.stop) other.stop = std::max(other.start, e.start);
                model[id] = e;
                live.push_back(id);
                change = EntryChange::create(entryRequest(e.description, e.start, e.stop), id, workspace);
            } else {
                const QString id = live[random() % live.size()];
                ModelEntry& e = model[id];
                const int kind = int(random() % 10);
                if (kind < 2) {
                    e.deleted = true;
                    std::erase(live, id);
                    change = EntryChange::delete_(id, workspace, knownVersion(id));
                } else if (kind < 4 && !e.stop) {
                    e.stop = e.start + 45;
                    change = EntryChange::stop(minute(*e.stop), id, workspace, knownVersion(id));
                } else {
                    e.description = QStringLiteral("d%1").arg(i);
                    if (e.stop) e.stop = *e.stop + 1;
                    change = EntryChange::update(entryRequest(e.description, e.start, e.stop), id, workspace,
                                                 knownVersion(id));
                }
            }
            submissions.push_back(submit(std::move(change)));
            // Sometimes the next change comes while this one is still out.
            if (chance(50)) settle(int(random() % 4));
        }

        ASSERT_TRUE(runUntil([&] {
            return std::all_of(submissions.begin(), submissions.end(), [](const auto& s) { return s->done; });
        }, 60000));
        server.faults().clearAll();
        ASSERT_TRUE(runUntil([&] { return outbox->pending().empty(); }, 60000));
        ASSERT_TRUE(runUntil([&] { return !outbox->isFlushing(); }));

        EXPECT_TRUE(conflicted.empty());
        EXPECT_TRUE(rejected.empty());
        for (const auto& [change, error, waits] : rejected) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "refused " << change.toJson(QuorvelAPI::CodingOptions::localDocument()).toObject().keys().join(',').toStdString()
                              << " " << change.entryId().toStdString() << ": " << e.what();
            }
        }
        for (const auto& s : submissions) EXPECT_FALSE(s->error);
        int liveCount = 0;
        for (const auto& [id, e] : model) {
            SCOPED_TRACE(id.toStdString());
            const auto stored = serverEntry(id);
            if (e.deleted) {
                EXPECT_FALSE(stored);
                continue;
            }
            ++liveCount;
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->value(QStringLiteral("description")).toString(), e.description);
            EXPECT_EQ(stored->value(QStringLiteral("start")).toString(), isoText(minute(e.start)));
            EXPECT_EQ(stored->value(QStringLiteral("stop")).toString(),
                      e.stop ? isoText(minute(*e.stop)) : QString());
        }
        int onServer = 0;
        for (const QJsonObject& e : server.timeEntries().entries(workspace))
            if (e.value(QStringLiteral("id")).toString().startsWith(QStringLiteral("s%1-").arg(seed))) ++onServer;
        EXPECT_EQ(onServer, liveCount);
        EXPECT_TRUE(tableRows().empty());
    }
};

TEST_F(OutboxOrdering, ServerStateIsTheUsersChangesInOrder)
{
    outbox->setPauses({1ms, 2ms, 3ms, 4ms, 5ms});
    QObject::connect(outbox.get(), &Outbox::sent, outbox.get(),
                     [this](const EntryChange& change, const std::optional<TimeEntryResponse>& entry) {
                         if (entry) known[change.entryId()] = entry->version;
                     });
    // QUORVEL_OUTBOX_SEED=n replays one seed.
    std::vector<unsigned> seeds;
    if (const QByteArray one = qgetenv("QUORVEL_OUTBOX_SEED"); !one.isEmpty())
        seeds.push_back(one.toUInt());
    else
        for (unsigned seed = 1; seed <= 40; ++seed) seeds.push_back(seed);
    for (const unsigned seed : seeds) {
        std::cout << "seed " << seed << std::endl;
        SCOPED_TRACE("seed " + std::to_string(seed) + " (QUORVEL_OUTBOX_SEED replays it)");
        runSeed(seed, 30);
        if (HasFatalFailure()) return;
    }
}

} // namespace
