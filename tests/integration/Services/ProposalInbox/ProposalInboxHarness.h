#pragma once

// The proposals inbox over the tracker harness: a real tracker and outbox
// over a store file, the signed-in facade and the stateful stand-in with its
// agent proposals. The app model is a fake that the test sets: the open
// account's serial, the tracker, the proposals revision; it records the
// error notices. The inbox's clock is the test's.

#include "integration/Workspace/TrackerHarness.h"

#include "Proposals/AgentProposal.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "standin/StandinProposals.h"

namespace ProposalInboxTesting {

using namespace TrackerTesting;
using Quorvel::ProposalInbox;
using QuorvelKit::AgentProposal;
using QuorvelStandin::StandinProposals;

// Records the error notices shown.
class RecordedNotices : public Quorvel::ProposalInboxAppModel::ErrorNotices {
public:
    void showError(const QString& text) override { texts.append(text); }
    QStringList texts;
};

class FakeAppModel : public Quorvel::ProposalInboxAppModel {
public:
    std::optional<AccountSerial> account() const override { return openAccount; }
    QuorvelKit::Tracker* tracker() const override { return openTracker; }
    std::shared_ptr<QuorvelKit::QuorvelClient> client() const override { return facade; }
    qint64 agentProposalsRevision() const override { return revision; }
    ErrorNotices& notices() const override { return recorded; }

    std::optional<AccountSerial> openAccount = 1;
    QuorvelKit::Tracker* openTracker = nullptr;
    std::shared_ptr<QuorvelKit::QuorvelClient> facade;
    qint64 revision = 0;
    mutable RecordedNotices recorded;
    QStringList& errorNotices = recorded.texts;
};

struct Arrival {
    qint64 count = 0;
    std::optional<QString> client;
    friend bool operator==(const Arrival&, const Arrival&) = default;
};

inline void PrintTo(const Arrival& a, std::ostream* os)
{
    *os << a.count << " from " << (a.client ? a.client->toStdString() : "(none)");
}

inline QStringList ids(const std::vector<AgentProposal>& proposals)
{
    QStringList list;
    for (const auto& p : proposals) list.push_back(p.id);
    return list;
}

class ProposalInboxHarness : public TrackerHarness {
protected:
    static inline const QByteArray listPath = "/api/workspaces/w1/agent-proposals";

    void SetUp() override
    {
        TrackerHarness::SetUp();
        server.proposals();
        openTracker();
        model.openTracker = tracker.get();
        model.facade = client;
        inbox = std::make_unique<ProposalInbox>(model);
        inbox->setClock([this] { return clock; });
        inbox->setOnArrival([this](qint64 count, std::optional<QString> client) {
            arrivals.push_back({count, std::move(client)});
        });
    }

    void TearDown() override
    {
        inbox.reset();
        settle(20); // answers in flight end on a gone inbox
        TrackerHarness::TearDown();
    }

    static QByteArray proposalPath(const QString& id, const char* answer)
    {
        return listPath + '/' + id.toUtf8() + '/' + answer;
    }

    // A new entry proposed by an agent, with its times in minutes.
    QString proposeEntry(const QString& id, const QString& description, int startMinute, int stopMinute,
                         std::optional<QString> agent = QStringLiteral("claude-code"), QStringList blocking = {})
    {
        return server.proposals().propose(
            workspace,
            StandinProposals::Proposal{.entryId = std::nullopt,
                                       .fields = QJsonObject{{QStringLiteral("start"), isoText(minute(startMinute))},
                                                             {QStringLiteral("stop"), isoText(minute(stopMinute))},
                                                             {QStringLiteral("description"), description}},
                                       .client = std::move(agent),
                                       .blocking = std::move(blocking)},
            id);
    }

    // A change of a stored entry proposed by an agent.
    QString proposeChange(const QString& id, const QString& entryId, QJsonObject fields,
                          std::optional<QString> agent = QStringLiteral("codex"))
    {
        return server.proposals().propose(
            workspace,
            StandinProposals::Proposal{.entryId = entryId, .fields = std::move(fields), .client = std::move(agent)},
            id);
    }

    // The tick of the desktop controller `seconds` after the test's start.
    void tickAt(double seconds)
    {
        clock = *start.addingSeconds(seconds);
        inbox->refresh(clock);
    }

    bool waitUntilLoaded() { return runUntil([this] { return !inbox->loading(); }); }
    // A tick that must load, and the load's end.
    void loadAt(double seconds)
    {
        tickAt(seconds);
        ASSERT_TRUE(inbox->loading());
        ASSERT_TRUE(waitUntilLoaded());
    }

    int listRequests() const { return server.requestCount("GET", listPath); }

    // The failure of a task, none when it succeeded.
    template <class T>
    std::exception_ptr failureOf(QCoro::Task<T>&& task)
    {
        try {
            run(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    // The stand-in's entries without their versions.
    QList<QJsonObject> entriesAsStored()
    {
        QList<QJsonObject> entries = serverEntries();
        for (QJsonObject& e : entries) e.remove(QStringLiteral("version"));
        return entries;
    }

    FakeAppModel model;
    std::unique_ptr<ProposalInbox> inbox;
    const Instant start = minute(0);
    Instant clock = start;
    std::vector<Arrival> arrivals;
};

} // namespace ProposalInboxTesting
