// When the entry list offers "Split as Agents Worked…" for an entry that
// agent work in another linked repository overlapped, over the agents' own
// log files in a temporary folder, read by the desktop's own advisor: the
// offer follows the user's prompts (each holds the attention until the next
// prompt anywhere, 15 minutes at most), not the agents' busy time that the
// activity lane shows; the other repository must hold a tenth of the entry,
// the agents' attention ten minutes of it, and the entry must come to two
// projects (its own project takes the time no agent covered).
#include "integration/Services/Desktop/AgentSessionLogs.h"
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "integration/Timer/EntryListOffers.h"

#include "Timer/EntryListModel.h"

namespace SplitAsAgentsWorkedEvidenceTesting {

using namespace DesktopTesting;
using Quorvel::EntryListModel;

class SplitAsAgentsWorkedEvidence : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        now = at(16, 0, 2);
    }
    void TearDown() override
    {
        list.reset();
        DesktopOffersHarness::TearDown();
    }
    // Claude Code in `folder`: the user's one prompt at `prompt`, then the
    // agent busy until `to`, answering every two minutes.
    void onePrompt(const QString& folder, Instant prompt, Instant to)
    {
        writeClaudeSession(logFolders->logs() + QStringLiteral("/claude/projects"), folder, prompt, to,
                           QStringLiteral("<b>Go</b> on"), true);
    }

    std::unique_ptr<EntryListModel> list;
};

TEST_F(SplitAsAgentsWorkedEvidence, TheOfferFollowsThePromptsNotTheAgentsBusyTime)
{
    readAgentLogs();
    const std::optional<QString> acme = QStringLiteral("p1");
    // Prompted in api (Beta) for 20 minutes of an hour on Acme: offered.
    seedEntry(QStringLiteral("prompted"), QStringLiteral("Prompted"), at(10, 0, 2), at(11, 0, 2), acme);
    logFolders->work(logFolders->api, at(10, 20, 2), at(10, 40, 2));
    // One prompt in api while the user went on prompting in web (Acme's own
    // repository) every four minutes: api's agent is busy for half an hour,
    // but the attention is api's only until the next prompt in web.
    seedEntry(QStringLiteral("busy"), QStringLiteral("Busy"), at(12, 0, 2), at(13, 0, 2), acme);
    logFolders->work(logFolders->web, at(12, 0, 2), at(12, 58, 2));
    onePrompt(logFolders->api, at(12, 21, 2), at(12, 51, 2));
    // An entry without a project with work in api alone: one project only.
    seedEntry(QStringLiteral("alone"), QStringLiteral("Alone"), at(14, 0, 2), at(15, 0, 2), std::nullopt);
    logFolders->work(logFolders->api, at(14, 10, 2), at(14, 40, 2));
    // One prompt with nothing after it holds 15 minutes: half of this entry.
    seedEntry(QStringLiteral("quiet"), QStringLiteral("Quiet"), at(15, 0, 2), at(15, 30, 2), acme);
    onePrompt(logFolders->api, at(15, 10, 2), at(15, 20, 2));

    startOffers();
    linkCheckouts();
    const QuorvelKit::DayKey day{2030, 1, 9};
    ASSERT_TRUE(logsRead({day}));
    list = std::make_unique<EntryListModel>();
    list->setApp(model.get());
    list->setDesktop(desktop.get());
    list->setTracker(model->tracker());
    ASSERT_TRUE(runUntil([&] { return offersSplitAsAgentsWorked(*list, "prompted"); })) << "no suggestion from the logs";

    // The lane's run of api's agent covers half an hour of "busy".
    const QuorvelKit::ActivityDay& kept = splitAdvisor->keptDays().at(day);
    const auto run = std::find_if(kept.runs.begin(), kept.runs.end(), [&](const QuorvelKit::AgentRun& r) {
        return r.repository.key == logFolders->api && r.range.start == at(12, 21, 2);
    });
    ASSERT_NE(run, kept.runs.end());
    EXPECT_EQ(run->range.end, at(12, 51, 2));

    struct Case {
        const char* id;
        bool offered;
    };
    for (const Case& c : {Case{"prompted", true}, Case{"busy", false}, Case{"alone", false}, Case{"quiet", true}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(offersSplitAsAgentsWorked(*list, c.id), c.offered);
    }
}

} // namespace SplitAsAgentsWorkedEvidenceTesting
