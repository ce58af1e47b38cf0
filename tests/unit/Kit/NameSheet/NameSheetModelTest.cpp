// The name sheet's model: trimming, the empty name, one save at a time, the
// messages of failures and what a dismissal during a save leaves alone.
#include "Kit/NameSheet/NameSheetModel.h"

#include "Connection/APIError.h"
#include "Support/Async.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Quorvel::NameSheetModel;
using QuorvelKit::APIError;

namespace {

// Pumps this thread's event loop until `done` holds, since the sleeps and coroutine resumptions
// under test need it running. `done` is checked before the deadline, so a condition that already
// holds succeeds without processing anything. A timeout returns false instead of failing the test,
// so callers wrap the call in ASSERT_TRUE.
bool waitForSheet(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A save action that records its names, waits a little (so a save is seen
// running) and then fails with `failure` when one is set.
struct SaveRecorder {
    QStringList names;
    // Runs after the wait; an empty function means the save succeeds.
    std::function<void()> failure;
    int finished = 0;

    NameSheetModel::SaveAction action()
    {
        // Captures the recorder by pointer, so the recorder must outlive any save still running;
        // the tests declare it before the model. The closure itself must also live until the
        // coroutine ends, because the capture is read again after the wait.
        return [this](QString name) -> QCoro::Task<void> {
            // Recorded before the wait, so a save that later fails, or a second one started
            // meanwhile, still counts.
            names.append(name);
            co_await QuorvelKit::sleep(std::chrono::milliseconds(20));
            ++finished;
            // Looked up when the save gets here, not when action() was called, so a test can
            // change the outcome between two saves of one model.
            if (failure) failure();
        };
    }
};

std::unique_ptr<NameSheetModel> openSheet(SaveRecorder& recorder, QString initial = {})
{
    auto model = std::make_unique<NameSheetModel>(QStringLiteral("New client"), QStringLiteral("e.g. Acme"),
                                                  std::move(initial), QStringLiteral("Add Client"), recorder.action());
    // Puts the initial name in the field, so a test must call setName() after this or its text is
    // lost.
    model->shown();
    return model;
}

} // namespace

TEST(NameSheetModel, StartsFromTheInitialNameEachTimeItIsShown)
{
    SaveRecorder recorder;
    auto rename = openSheet(recorder, QStringLiteral("Acme"));
    EXPECT_EQ(rename->name(), QStringLiteral("Acme"));
    rename->setName(QStringLiteral("Other"));
    // Showing the sheet again discards the unsaved "Other".
    rename->shown();
    EXPECT_EQ(rename->name(), QStringLiteral("Acme"));
    EXPECT_EQ(openSheet(recorder)->name(), QString());
    EXPECT_EQ(rename->saveTitle(), QStringLiteral("Add Client"));
}

TEST(NameSheetModel, TrimsTabsAndSpaceSeparatorsButNotLineBreaks)
{
    const struct {
        const char* typed;
        const char* sent; // nullptr: refused with "Enter a name."
    } cases[] = {
        {"  Acme ", "Acme"},
        {"\tAcme\u00A0\u2003", "Acme"},
        {"Acme\n", "Acme\n"},
        {"   ", nullptr},
        {"\t \t", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SaveRecorder recorder;
        auto model = openSheet(recorder);
        QSignalSpy dismissed(model.get(), &NameSheetModel::dismissed);
        model->setName(QString::fromUtf8(c.typed));
        model->save();
        if (!c.sent) {
            EXPECT_EQ(model->error(), QStringLiteral("Enter a name."));
            EXPECT_FALSE(model->saving());
            // Gives a save that was wrongly queued the chance to run before the names are checked.
            QCoreApplication::processEvents();
            EXPECT_TRUE(recorder.names.isEmpty());
            continue;
        }
        EXPECT_TRUE(model->saving());
        EXPECT_EQ(model->saveTitle(), QStringLiteral("Saving…"));
        ASSERT_TRUE(waitForSheet([&] { return dismissed.count() == 1; }));
        EXPECT_EQ(recorder.names, QStringList{QString::fromUtf8(c.sent)});
        // The field keeps what was typed.
        EXPECT_EQ(model->name(), QString::fromUtf8(c.typed));
        EXPECT_FALSE(model->saving());
    }
}

TEST(NameSheetModel, OneSubmissionWhileASaveRuns)
{
    SaveRecorder recorder;
    auto model = openSheet(recorder);
    QSignalSpy dismissed(model.get(), &NameSheetModel::dismissed);
    model->setName(QStringLiteral("Acme"));
    model->save();
    // The first save is still in its 20 ms wait here; a second run would add another name.
    model->save();
    ASSERT_TRUE(waitForSheet([&] { return dismissed.count() == 1; }));
    EXPECT_EQ(recorder.names.size(), 1);
}

TEST(NameSheetModel, FailuresShowAtTheField)
{
    const struct {
        const char* name;
        std::function<void()> failure;
        QString message;
    } cases[] = {
        {"name field",
         [] { throw APIError(400, QStringLiteral("Invalid"), std::nullopt, {{QStringLiteral("name"), {QStringLiteral("Name is taken.")}}}); },
         QStringLiteral("Name is taken.")},
        {"another field only",
         [] { throw APIError(400, QStringLiteral("Invalid"), std::nullopt, {{QStringLiteral("color"), {QStringLiteral("Bad colour.")}}}); },
         APIError(400, QStringLiteral("Invalid"), std::nullopt, {{QStringLiteral("color"), {QStringLiteral("Bad colour.")}}}).errorDescription()},
        {"lost connection", [] { throw QuorvelKit::ConnectionError(QStringLiteral("refused")); },
         QStringLiteral("Couldn't reach Quorvel. Check your connection and try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveRecorder recorder;
        recorder.failure = c.failure;
        auto model = openSheet(recorder);
        QSignalSpy dismissed(model.get(), &NameSheetModel::dismissed);
        model->setName(QStringLiteral(" Acme "));
        model->save();
        // A failure sends no dismissal, so the end of the save is the thing to wait for.
        ASSERT_TRUE(waitForSheet([&] { return !model->saving(); }));
        EXPECT_EQ(model->error(), c.message);
        EXPECT_EQ(model->name(), QStringLiteral(" Acme "));
        EXPECT_EQ(dismissed.count(), 0);
    }
}

TEST(NameSheetModel, TheMessageStaysWhileEditingAndDuringTheNextSave)
{
    SaveRecorder recorder;
    recorder.failure = [] { throw QuorvelKit::ConnectionError(QStringLiteral("refused")); };
    auto model = openSheet(recorder);
    model->setName(QStringLiteral("Acme"));
    model->save();
    ASSERT_TRUE(waitForSheet([&] { return !model->saving(); }));
    const QString message = model->error();
    EXPECT_FALSE(message.isEmpty());
    model->setName(QStringLiteral("Acme Corp"));
    EXPECT_EQ(model->error(), message);
    recorder.failure = nullptr;
    model->save();
    // Checked while the save is still waiting: starting a save does not clear the old message.
    EXPECT_EQ(model->error(), message);
    // Lets the save end before the recorder it writes to leaves scope.
    ASSERT_TRUE(waitForSheet([&] { return !model->saving(); }));
}

TEST(NameSheetModel, ACancelDuringASaveLetsItFinish)
{
    SaveRecorder recorder;
    bool followUp = false;
    auto model = std::make_unique<NameSheetModel>(QStringLiteral("New client"), QString(), QString(), QStringLiteral("Add"),
                                                  [&](QString name) -> QCoro::Task<void> {
                                                      // The temporary closure lives until this whole
                                                      // co_await expression ends, which keeps its capture
                                                      // valid across the wait.
                                                      co_await recorder.action()(name);
                                                      followUp = true; // the caller's notice
                                                  });
    QSignalSpy dismissed(model.get(), &NameSheetModel::dismissed);
    model->setName(QStringLiteral("Acme"));
    model->save();
    model->cancel();
    EXPECT_EQ(dismissed.count(), 1);
    model.reset(); // the sheet goes at once
    // The flag is set after the inner save, so it turns true only if the running work outlived the
    // model.
    ASSERT_TRUE(waitForSheet([&] { return followUp; }));
    EXPECT_EQ(recorder.names, QStringList{QStringLiteral("Acme")});
}
