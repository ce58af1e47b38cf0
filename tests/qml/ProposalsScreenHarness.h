#pragma once

// The agent proposals' screens against the stateful stand-in: an app model
// signed in with a workspace of two projects, the desktop controller, and
// helpers to seed entries and proposals, open the review or the main window
// and find, click and wait on their items.

#include "integration/Services/AppModel/AppModelHarness.h"
#include "qml/MainWindowView.h"
#include "support/DarkPalette.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include "AgentProposals/ProposalBannerModel.h"
#include "AgentProposals/ProposalReviewModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/Desktop/Desktop.h"
#include "Services/DesktopSettings/DesktopSettings.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "standin/StandinProposals.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace ProposalsScreenTesting {

using namespace AppModelTesting;
using QuorvelStandin::StandinCatalog;
using QuorvelStandin::StandinProposals;
using QuorvelTest::LoadedView;
using QuorvelTest::centre;
using QuorvelTest::darkPalette;

// A null item gives an empty text, which cannot be told from an item whose text is empty.
inline QString text(QObject* item) { return item ? item->property("text").toString() : QString(); }


inline const QString codex = QStringLiteral("Codex");

// SetUp prepares just the server and the stored sign-in. The model is made later, in
// startAndLoad(), so a test can seed data before the app first asks for it.
class ProposalsScreenHarness : public QuorvelTest::WithAppDesktop<AppModelHarness> {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        server.proposals();
        server.catalog().setProjects(
            workspace, QJsonArray{StandinCatalog::project("p1", "Website", {{"color", "#4A90D9"}, {"isBillable", true}}),
                                  StandinCatalog::project("p2", "Backend", {{"color", "#D9534A"}, {"isBillable", true}})});
        storeSignIn();
    }
    // The view goes first, because its QML still refers to the model and the desktop that the base
    // takes down.
    void TearDown() override
    {
        view.reset();
        WithAppDesktop::TearDown();
    }

    void seedEntry(const QString& id, const QString& description, const char* project, int startMinute, int stopMinute)
    {
        server.timeEntries().put(workspace, QJsonObject{{QStringLiteral("id"), id},
                                                        {QStringLiteral("description"), description},
                                                        {QStringLiteral("projectId"), QString::fromLatin1(project)},
                                                        {QStringLiteral("tagIds"), QJsonArray()},
                                                        {QStringLiteral("isBillable"), false},
                                                        {QStringLiteral("shares"), QJsonArray()},
                                                        {QStringLiteral("start"), isoText(minute(startMinute))},
                                                        {QStringLiteral("stop"), isoText(minute(stopMinute))}});
    }
    // Proposes a new entry, which is what the absent entryId says. The blocking and warning texts
    // are handed over as given, so a test decides them itself.
    QString proposeEntry(const QString& id, const QString& description, int startMinute, int stopMinute,
                         QJsonValue work = QJsonValue(), QStringList blocking = {}, QStringList warnings = {},
                         QString reason = QStringLiteral("Tracked from the session."))
    {
        QJsonObject fields{{QStringLiteral("start"), isoText(minute(startMinute))},
                           {QStringLiteral("stop"), isoText(minute(stopMinute))},
                           {QStringLiteral("description"), description}};
        // The default is a null value, so a proposal without work has no such field at all instead
        // of an empty one.
        if (work.isObject()) fields.insert(QStringLiteral("work"), work);
        return server.proposals().propose(workspace,
                                          StandinProposals::Proposal{.entryId = std::nullopt,
                                                                     .fields = fields,
                                                                     .reason = std::move(reason),
                                                                     .client = codex,
                                                                     .blocking = std::move(blocking),
                                                                     .warnings = std::move(warnings)},
                                          id);
    }
    // Names an existing entry and passes on only the fields it is given, unlike proposeEntry(),
    // which fills in start, stop and description.
    QString proposeChange(const QString& id, const QString& entryId, QJsonObject fields, QString reason)
    {
        return server.proposals().propose(
            workspace,
            StandinProposals::Proposal{.entryId = entryId, .fields = std::move(fields), .reason = std::move(reason), .client = codex},
            id);
    }
    // Builds the object that proposeEntry() takes as its work.
    static QJsonObject work(const char* project, QJsonArray shares = {})
    {
        return QJsonObject{{QStringLiteral("projectId"), QString::fromLatin1(project)},
                           {QStringLiteral("isBillable"), false},
                           {QStringLiteral("shares"), shares}};
    }

    // The app model signed in with a loaded tracker, the desktop controller,
    // and the proposals listed.
    void startAndLoad()
    {
        // The order matters: the desktop is opened over the started model, and the inbox belongs
        // to the desktop.
        model = makeModel();
        startOnline();
        openDesktop();
        inbox()->refresh(now);
        // Both conditions are needed: a first load must have finished, and no refresh may still be
        // under way.
        ASSERT_TRUE(runUntil([&] { return inbox()->hasLoaded() && !inbox()->loading(); }));
    }
    // Usable only once startAndLoad() has opened the desktop.
    Quorvel::ProposalInbox* inbox() const { return desktop->proposals(); }

    // The tracker comes from the model, so call this after startAndLoad(). It replaces a view
    // opened earlier.
    void openReview(QSize size = QSize(760, 600))
    {
        view = std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/AgentProposals/ProposalReview.qml"),
                                            QuorvelTest::Environment{model.get(), desktop.get()},
                                            QVariantMap{{QStringLiteral("tracker"), QVariant::fromValue<QObject*>(model->tracker())}},
                                            size);
        ASSERT_NE(view->root(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
    }
    // Gives null when the view has no such object or it is of another type.
    Quorvel::ProposalReviewModel* reviewModel() const
    {
        return qobject_cast<Quorvel::ProposalReviewModel*>(view->find<QObject>(QStringLiteral("reviewModel")));
    }
    void openWindow()
    {
        view = QuorvelTest::loadMainWindow(*model, *desktop);
        ASSERT_NE(view->window(), nullptr) << view->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(view->show());
    }
    // Looks again until the item exists, since items can appear after a load. On a timeout it
    // returns null without failing the test, so callers must check the result.
    template <typename T = QQuickItem>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        runUntil([&] { return (found = view->find<T>(name)) != nullptr; }, 10000);
        return found;
    }
    // Aims at the item's centre, so the item has to be laid out already.
    void click(QQuickItem* item) { QTest::mouseClick(view->window(), Qt::LeftButton, {}, centre(item)); }
    void expectNoWarnings() { EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join(QLatin1Char('\n')).toStdString(); }

    std::unique_ptr<LoadedView> view;
};

} // namespace ProposalsScreenTesting
