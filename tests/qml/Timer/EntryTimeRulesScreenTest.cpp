// The entry editor and the manual form keep one rule for typed times, driven
// through the main window as a user types: an end before the start means
// the next day and says "+1 day" beside the end; a duration of a day or
// more is refused beside its field with one message and nothing is saved;
// an end equal to the start saves an entry without length. Each case runs
// through the editor's sheet (on an entry of the list) and through the
// timer bar's manual form, and the stand-in ends with what the form showed.
#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/LoadedView.h"

#include "Services/AppModel/AppSection.h"
#include "Services/Desktop/Desktop.h"
#include "Time/UserTime.h"
#include "Timer/Editor/EntryEditorModel.h"
#include "Timer/Editor/ManualTimesModel.h"
#include "Timer/TimerBarModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace AppModelTesting;
using QuorvelTest::LoadedView;

namespace {

using QuorvelTest::centre;

const QString refusedDuration = QStringLiteral("Enter a duration under 24 hours.");

// What is typed (a duration, when given, after the start and the end) and
// what both forms then show and save; the refused ones last, as a refusal's
// message stands beside the manual form's duration until a time is typed.
struct TimeCase {
    const char* name;
    const char* start;
    const char* end;
    const char* duration;
    const char* endShown;
    const char* durationShown;
    const char* mark;
    bool refused;
    // The saved stop: days after the start's day, hour, minute.
    int stopDays;
    int stopHour;
    int stopMinute;
};

const TimeCase timeCases[] = {
    {"same day", "09:00", "10:30", nullptr, "10:30", "1:30:00", "", false, 0, 10, 30},
    {"end before start", "22:00", "01:00", nullptr, "01:00", "3:00:00", "+1 day", false, 1, 1, 0},
    {"duration past midnight", "23:00", "23:30", "2:00", "01:00", "2:00:00", "+1 day", false, 1, 1, 0},
    {"longest duration", "09:00", "09:15", "23:59", "08:59", "23:59:00", "+1 day", false, 1, 8, 59},
    {"no length", "09:00", "09:00", nullptr, "09:00", "0:00:00", "", false, 0, 9, 0},
    {"a day", "09:00", "09:15", "24:00", "09:15", "0:15:00", "", true, 0, 0, 0},
    {"thirty hours", "09:00", "09:15", "30h", "09:15", "0:15:00", "", true, 0, 0, 0},
};

class EntryTimeRules : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.account().setWorkspaces(email, {{workspace, QStringLiteral("Work"), QStringLiteral("member")}});
        storeSignIn();
        // Wednesday 9 January 2030 in Berlin; the entries lie on Monday.
        now = minute(2 * 24 * 60 + 5 * 60);
    }
    void TearDown() override
    {
        QuorvelTest::closeView(view);
        WithAppDesktop::TearDown();
    }

    void open()
    {
        model = makeModel();
        model->setSection(Quorvel::AppSection::timer);
        openDesktop();
        view = QuorvelTest::loadMainWindow(*model, *desktop, QSize(1100, 800));
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
        ASSERT_TRUE(runUntil([&] { return model->tracker() && model->tracker()->state().is<Tracker::LoadState::Loaded>(); }));
    }

    static QQuickItem* findIn(QQuickItem* item, const QString& name)
    {
        if (!item || !item->isVisible()) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name)) return found;
        return nullptr;
    }
    // A visible item under `within` (the window's content when null).
    QQuickItem* waitFor(const QString& name, QQuickItem* within = nullptr)
    {
        QQuickItem* found = nullptr;
        runUntil([&] { return (found = findIn(within ? within : view->window()->contentItem(), name)) != nullptr; }, 10000);
        return found;
    }
    void click(QQuickItem* item, int clicks = 1)
    {
        ASSERT_NE(item, nullptr);
        if (clicks == 2)
            QTest::mouseDClick(view->window(), Qt::LeftButton, {}, centre(item));
        else
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item));
    }
    // Clicks into the field, replaces its text and ends with `key`: Tab
    // for a clock field (its loss of focus commits), Return for a duration.
    void typeInto(QQuickItem* field, const char* text, Qt::Key key)
    {
        click(field);
        ASSERT_TRUE(runUntil([&] { return field->hasActiveFocus(); }));
        QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
        QuorvelTest::typeText(view->window(), QString::fromLatin1(text));
        QTest::keyClick(view->window(), key);
    }
    // Types the case into the fields under `form`.
    void typeCase(QQuickItem* form, const TimeCase& c)
    {
        typeInto(waitFor(QStringLiteral("startField"), form), c.start, Qt::Key_Tab);
        typeInto(waitFor(QStringLiteral("endField"), form), c.end, Qt::Key_Tab);
        if (c.duration) typeInto(waitFor(QStringLiteral("durationField"), form), c.duration, Qt::Key_Return);
    }
    static QString text(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }
    // Waits for a frame drawn after everything pending was laid out.
    void nextFrame()
    {
        QSignalSpy frames(view->window(), &QQuickWindow::frameSwapped);
        view->window()->update();
        ASSERT_TRUE(frames.wait(5000));
    }
    // Where the form's fields and its button stand in the window.
    static std::vector<QPointF> places(QQuickItem* form, const char* button)
    {
        std::vector<QPointF> found;
        for (const char* name : {"startField", "endField", "durationField", button}) {
            QQuickItem* item = findIn(form, QString::fromLatin1(name));
            found.push_back(item ? item->mapToScene(QPointF(0, 0)) : QPointF(-1, -1));
        }
        return found;
    }
    // A label's text while it shows, else "".
    static QString shown(QQuickItem* form, const char* name)
    {
        QQuickItem* label = findIn(form, QString::fromLatin1(name));
        return label && label->isVisible() ? text(label) : QString();
    }
    QString stopOf(const TimeCase& c, QuorvelKit::DayKey day) const
    {
        const QuorvelKit::UserTime& time = model->tracker()->time();
        return isoText(time.dateAtTime(time.addingDays(c.stopDays, day), c.stopHour, c.stopMinute));
    }
    QString startOf(const TimeCase& c, QuorvelKit::DayKey day) const
    {
        const QuorvelKit::UserTime& time = model->tracker()->time();
        const QStringList parts = QString::fromLatin1(c.start).split(QLatin1Char(':'));
        return isoText(time.dateAtTime(day, parts[0].toInt(), parts[1].toInt()));
    }
    int postedEntries() const
    {
        int count = 0;
        for (const auto& r : server.requests())
            if (r.method == "POST" && r.path == entriesPath) ++count;
        return count;
    }
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString(); }

    std::unique_ptr<LoadedView> view;
};

} // namespace

TEST_F(EntryTimeRules, TheEditorKeepsTheRules)
{
    // One entry of Monday per case, 9:00 to 9:15 at first.
    int index = 0;
    for (const TimeCase& c : timeCases) {
        (void)c;
        seed(QStringLiteral("e%1").arg(index), QStringLiteral("Case %1").arg(index), 10 * index, 10 * index + 15);
        ++index;
    }
    open();
    const QuorvelKit::DayKey monday = model->tracker()->time().dayKey(minute(0));
    index = 0;
    for (const TimeCase& c : timeCases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("e%1").arg(index++);
        const QJsonObject stored = *server.timeEntries().entry(workspace, id);
        click(waitFor(QStringLiteral("EntryRow:") + id), 2);
        ASSERT_TRUE(runUntil([&] { return model->isEditing(); }));
        QQuickItem* sheet = waitFor(QStringLiteral("EntryEditor"));
        ASSERT_NE(sheet, nullptr);
        auto* editor = sheet->property("editor").value<Quorvel::EntryEditorModel*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(runUntil([&] { return QuorvelTest::openSheetContent(*view) != nullptr; }));
        nextFrame();
        const std::vector<QPointF> before = places(sheet, "mainButton");
        typeCase(sheet, c);
        ASSERT_TRUE(runUntil([&] { return !editor->durationText(); }));
        // The mark comes without moving what the next click aims at (a
        // refusal's message below the row grows the sheet).
        nextFrame();
        if (!c.refused) EXPECT_EQ(places(sheet, "mainButton"), before);

        EXPECT_EQ(text(findIn(sheet, QStringLiteral("endField"))), QString::fromLatin1(c.endShown));
        EXPECT_EQ(text(findIn(sheet, QStringLiteral("durationField"))), QString::fromLatin1(c.durationShown));
        EXPECT_EQ(shown(sheet, "endDayMark"), QString::fromLatin1(c.mark));
        EXPECT_EQ(shown(sheet, "timeError"), c.refused ? refusedDuration : QString());
        if (!QByteArray(c.mark).isEmpty() && QByteArray(c.name) == "end before start")
            EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-end-next-day")).isEmpty());
        if (QByteArray(c.name) == "thirty hours")
            EXPECT_FALSE(view->saveScreen(QStringLiteral("editor-thirty-hours-refused")).isEmpty());

        click(findIn(sheet, QStringLiteral("mainButton")));
        if (c.refused) {
            // Nothing is saved while the refusal stands; the sheet stays open.
            server.settle(200);
            EXPECT_TRUE(model->isEditing());
            EXPECT_EQ(shown(sheet, "timeError"), refusedDuration);
            EXPECT_EQ(*server.timeEntries().entry(workspace, id), stored);
            click(findIn(sheet, QStringLiteral("cancelButton")));
            ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return !model->isEditing(); }));
        ASSERT_TRUE(runUntil([&] {
            const auto entry = server.timeEntries().entry(workspace, id);
            return entry && entry->value(QStringLiteral("stop")).toString() == stopOf(c, monday);
        })) << QJsonDocument(*server.timeEntries().entry(workspace, id)).toJson().toStdString();
        EXPECT_EQ(server.timeEntries().entry(workspace, id)->value(QStringLiteral("start")).toString(), startOf(c, monday));
    }
    expectNoWarnings();
}

TEST_F(EntryTimeRules, TheManualFormKeepsTheRules)
{
    open();
    click(waitFor(QStringLiteral("mode-manual")));
    auto* bar = view->find<Quorvel::TimerBarModel>(QStringLiteral("timerBarModel"));
    ASSERT_NE(bar, nullptr);
    QQuickItem* form = waitFor(QStringLiteral("manualTimes"));
    ASSERT_NE(form, nullptr);
    Quorvel::ManualTimesModel* manual = bar->manualTimes();
    ASSERT_NE(manual, nullptr);
    const QuorvelKit::DayKey day = manual->selectedDay();
    for (const TimeCase& c : timeCases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        const std::size_t entriesBefore = server.timeEntries().entries(workspace).size();
        // The row as drawn once "Adding…" of the case before is "Add" again.
        ASSERT_TRUE(runUntil([&] { return text(findIn(form, QStringLiteral("addButton"))) == QLatin1String("Add"); }));
        nextFrame();
        const std::vector<QPointF> before = places(form, "addButton");
        typeCase(form, c);
        // Tab from the end lands in the duration field, which then holds
        // the shown duration as typed text.
        ASSERT_TRUE(runUntil([&] { return manual->endText() == QLatin1String(c.endShown); }));
        nextFrame();
        if (!c.refused) EXPECT_EQ(places(form, "addButton"), before);

        EXPECT_EQ(text(findIn(form, QStringLiteral("endField"))), QString::fromLatin1(c.endShown));
        EXPECT_EQ(text(findIn(form, QStringLiteral("durationField"))), QString::fromLatin1(c.durationShown));
        EXPECT_EQ(shown(form, "endDayMark"), QString::fromLatin1(c.mark));
        EXPECT_EQ(shown(form, "durationError"), c.refused ? refusedDuration : QString());
        if (QByteArray(c.name) == "end before start")
            EXPECT_FALSE(view->saveScreen(QStringLiteral("manual-end-next-day")).isEmpty());

        click(findIn(form, QStringLiteral("addButton")));
        if (c.refused) {
            server.settle(200);
            EXPECT_EQ(postedEntries(), 0);
            EXPECT_EQ(server.timeEntries().entries(workspace).size(), entriesBefore);
            EXPECT_EQ(shown(form, "durationError"), refusedDuration);
            continue;
        }
        QJsonObject added;
        ASSERT_TRUE(runUntil([&] {
            for (const QJsonObject& e : server.timeEntries().entries(workspace))
                if (e.value(QStringLiteral("start")).toString() == startOf(c, day)
                    && e.value(QStringLiteral("stop")).toString() == stopOf(c, day))
                    added = e;
            return !added.isEmpty() && !manual->adding();
        }));
        EXPECT_EQ(postedEntries(), 1);
    }
    expectNoWarnings();
}
