// The review row's repository questions over the desktop controller and its
// own split advisor, as the day review hosts the row: a project chosen links
// the repository, none unlinks it and the ignore choice ignores it, each
// unlink and ignore with the desktop's notice and its Undo.
#include "integration/Services/Desktop/DesktopOffersHarness.h"

#include "Activity/ActivityRepository.h"
#include "Kit/Notices/Notices.h"
#include "Review/ReviewRowModel.h"

#include <QSignalSpy>

namespace {

using namespace DesktopTesting;
using Quorvel::ReviewRowModel;
using Quorvel::SplitAdvisor;
using QuorvelKit::ActivityRepository;

class ReviewRowRepositoriesTest : public DesktopOffersHarness {
protected:
    void SetUp() override
    {
        DesktopOffersHarness::SetUp();
        readAgentLogs();
    }

    void TearDown() override
    {
        row.reset();
        DesktopOffersHarness::TearDown();
    }

    static ActivityRepository repository(const QString& name)
    {
        return ActivityRepository(QStringLiteral("/src/") + name, name,
                                  QStringLiteral("https://example.com/acme/") + name + QStringLiteral(".git"), true);
    }

    // An entry whose agents' work went to two repositories no project holds.
    void startWithTwoRepositories()
    {
        seedEntry(QStringLiteral("e1"), QStringLiteral("Ship"), at(9, 0), at(11, 0), QStringLiteral("p1"));
        startOffers();
        if (HasFatalFailure()) return;
        SplitOffer offer = splitOffer(*entry(QStringLiteral("e1")));
        offer.suggestion.parts[0].target = QuorvelKit::SplitSuggestion::Target::repository(scratch);
        offer.suggestion.parts[1].target = QuorvelKit::SplitSuggestion::Target::repository(notes);
        desktop->splits()->setAccount(email); // ignoring is the account's
        row = std::make_unique<ReviewRowModel>();
        row->setTracker(model->tracker());
        row->setSplits(desktop->splits());
        row->setDesktop(desktop.get());
        row->setItem(ReviewItem::split(offer));
    }

    std::optional<SplitAdvisor::LinkChoice> linkOf(const ActivityRepository& repository) const
    {
        return desktop->splits()->currentLink(repository);
    }

    const ActivityRepository scratch = repository(QStringLiteral("<b>scratch</b>"));
    const ActivityRepository notes = repository(QStringLiteral("notes"));
    std::unique_ptr<ReviewRowModel> row;
};

} // namespace

TEST_F(ReviewRowRepositoriesTest, TheQuestionsLinkUnlinkAndIgnoreThroughTheDesktop)
{
    startWithTwoRepositories();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(row->readiness(), "unlinked");
    EXPECT_EQ(row->blockerNote(), "") << "the questions ask instead";
    EXPECT_EQ(row->pickerPlaceholders(), (QStringList{QStringLiteral("Which project is ") + scratch.name +
                                                          QStringLiteral(" for?"),
                                                      QStringLiteral("Which project is notes for?")}));
    EXPECT_EQ(row->repositoryQuestions(),
              (QStringList{QStringLiteral("Choose a project for ") + scratch.name, QStringLiteral("Choose a project for notes")}));

    QSignalSpy linking(row.get(), &ReviewRowModel::linkingChanged);
    row->startLinking(1);
    row->startLinking(0);
    EXPECT_EQ(row->linking(), 0) << "one picker at a time";
    // A project links the repository; the task is not passed on.
    row->chooseProject(QStringLiteral("p2"), QStringLiteral("t9"));
    EXPECT_EQ(linkOf(scratch), SplitAdvisor::LinkChoice::project(QStringLiteral("p2")));
    EXPECT_EQ(row->linking(), -1);

    // None unlinks it, with Undo.
    desktop->splits()->linkRepository(notes, QStringLiteral("p1"));
    row->startLinking(1);
    row->chooseProject(QVariant(), QVariant());
    EXPECT_EQ(linkOf(notes), SplitAdvisor::LinkChoice::noProject());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, QStringLiteral("Unlinked notes"));
    EXPECT_TRUE(shown.back().undo);
    model->notices()->current()->action()->perform();
    EXPECT_EQ(linkOf(notes), SplitAdvisor::LinkChoice::project(QStringLiteral("p1")));

    // The ignore choice ignores it, with Undo.
    row->startLinking(0);
    row->ignoreRepository();
    EXPECT_EQ(row->linking(), -1);
    EXPECT_EQ(desktop->splits()->ignoredNames().size(), 1u);
    EXPECT_EQ(shown.back().text, QStringLiteral("Ignored ") + scratch.name);
    model->notices()->current()->action()->perform();
    EXPECT_TRUE(desktop->splits()->ignoredHashes().empty());
    EXPECT_EQ(linkOf(scratch), SplitAdvisor::LinkChoice::project(QStringLiteral("p2"))) << "its link back too";

    row->stopLinking();
    EXPECT_EQ(linking.count(), 7);
    // Choices without an open picker do nothing.
    row->chooseProject(QStringLiteral("p1"), QVariant());
    EXPECT_EQ(linkOf(scratch), SplitAdvisor::LinkChoice::project(QStringLiteral("p2")));
}
