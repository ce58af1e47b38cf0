// The time-away dialog for an entry that ran while the user was away: its
// texts, its three answers and Return as "Keep It".
#include "integration/Services/Desktop/DesktopHarness.h"
#include "support/LoadedView.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace DesktopTesting;
using Quorvel::TimeAwayPrompt;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;

// Drives the time-away dialog through a real window and checks both what it shows and what each
// tested answer does to the running entry. Each test calls ask(), which prepares the entry and the
// clock, raises the question on the desktop and loads the dialog on that same prompt. A key press
// or click then travels from the window through the prompt to the desktop, where the tests read
// the outcome.
class TimeAwayDialogScreenTest : public DesktopHarness {
protected:
    // "Write docs" running since 14:05, the user back at 15:10.
    std::unique_ptr<LoadedView> ask()
    {
        // No stop time leaves the entry running, which the dereference of running() below depends
        // on.
        seed(QStringLiteral("e1"), QStringLiteral("Write docs"), minuteAt(14, 5), std::nullopt);
        // The clock must be set before the question is asked: 14:05 to 15:10 is 65 minutes, the
        // "1h 05m" the first test expects.
        now = at(15, 10);
        start(false);
        desktop->askAboutTimeAway(at(14, 5), *running());
        auto view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/TimeAwayDialog.qml"),
                                                 QVariantMap{{QStringLiteral("prompt"),
                                                              QVariant::fromValue(desktop->timeAwayPrompt())}});
        // A fatal assertion can't be used in a function that returns a value, so each test checks
        // the window again before using it.
        EXPECT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        return view;
    }
};

TEST_F(TimeAwayDialogScreenTest, ShowsTheQuestionWithItsThreeAnswers)
{
    auto view = ask();
    ASSERT_TRUE(view->window());
    ASSERT_TRUE(runUntil([&] { return view->window()->isExposed(); }));
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("message"))->property("text").toString(),
              QStringLiteral("You were away for 1h 05m"));
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("informative"))->property("text").toString(),
              QStringLiteral("Since 14:05, while “Write docs” was running. What should happen to that time?"));
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("keep"))->property("text").toString(), QStringLiteral("Keep It"));
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("discard"))->property("text").toString(),
              QStringLiteral("Discard It"));
    EXPECT_EQ(view->find<QQuickItem>(QStringLiteral("discardAndContinue"))->property("text").toString(),
              QStringLiteral("Discard It and Continue"));
    // An elided text still reports its full string, so the comparisons above would pass even if
    // the sentence were cut off on screen.
    for (const char* name : {"message", "informative"})
        EXPECT_FALSE(view->find<QQuickItem>(QString::fromLatin1(name))->property("truncated").toBool()) << name;
    EXPECT_FALSE(view->saveScreen(QStringLiteral("time-away-dialog")).isEmpty());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(u'\n').toStdString();
}

TEST_F(TimeAwayDialogScreenTest, ReturnKeepsTheTimeAndTheWindowGoes)
{
    auto view = ask();
    ASSERT_TRUE(view->window());
    ASSERT_TRUE(runUntil([&] { return view->window()->isExposed(); }));
    // The spy records only what is emitted after its creation, so it has to exist before the key
    // press.
    QSignalSpy answered(desktop->timeAwayPrompt(), &TimeAwayPrompt::answered);
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(0).value<TimeAwayPrompt::Answer>(), TimeAwayPrompt::Answer::keep);
    EXPECT_FALSE(view->window()->isVisible());
    EXPECT_EQ(running()->id, QStringLiteral("e1"));
}

TEST_F(TimeAwayDialogScreenTest, DiscardStopsTheEntryWhereTheTimeAwayBegan)
{
    auto view = ask();
    ASSERT_TRUE(view->window());
    ASSERT_TRUE(runUntil([&] { return view->window()->isExposed(); }));
    QSignalSpy done(desktop.get(), &Desktop::timeAwayAnswered);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(view->find<QQuickItem>(QStringLiteral("discard"))));
    // The answer may already have arrived during the click; waiting then would look for a second
    // signal and time out.
    ASSERT_TRUE(done.count() == 1 || done.wait(10000));
    EXPECT_FALSE(running());
    // The entry also began at 14:05, so discarding leaves it with no length.
    EXPECT_EQ(serverStop(QStringLiteral("e1")), isoText(at(14, 5)));
}

} // namespace
