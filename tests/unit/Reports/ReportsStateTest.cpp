// The reports state: its settings from the user defaults, change signals
// only on real changes, one state per user and workspace in the app model,
// and the requests of the reports screen.
#include "Reports/ReportsState.h"

#include "Client/URLLoadingTransport.h"
#include "Connection/MemoryTokenStore.h"
#include "Records/MeResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Support/UserDefaults.h"

#include "support/AppDesktop.h"
#include "support/ReportPrinters.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::DayRange;
using QuorvelKit::MemoryUserDefaults;
using QuorvelKit::ReportSettings;
using QuorvelKit::ReportTab;
using ReportsView::Request;

namespace {

// Monday to Sunday. The requests below share this range, so that a difference in the range shows
// up only where a case asks for it.
const DayRange reportWeek{{2026, 12, 14}, {2026, 12, 20}};

} // namespace

TEST(ReportsState, SettingsComeFromTheUserDefaults)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    // The key is "reports:" followed by the workspace id, and the value is a string holding the
    // JSON text.
    defaults->setValue(QStringLiteral("reports:w1"), QStringLiteral(R"({"tab":"weekly","q":"x"})"));
    // The JSON itself is good here, but it is stored as a byte array and not as a string, and such
    // a value is ignored.
    defaults->setValue(QStringLiteral("reports:w3"), QByteArray(R"({"tab":"weekly"})"));
    defaults->setValue(QStringLiteral("reports:w4"), QStringLiteral("not json"));

    // Fields that the JSON leaves out take their defaults, so the whole record can be compared
    // with one that names just the two stored fields.
    EXPECT_EQ(ReportsState(QStringLiteral("w1"), defaults).settings(),
              (ReportSettings{.tab = ReportTab::weekly, .q = QStringLiteral("x")}));
    // Nothing stored (w2), a value of the wrong type (w3) and text that does not parse (w4) all
    // end in the default settings, without an error.
    for (const char* workspace : {"w2", "w3", "w4"}) {
        SCOPED_TRACE(workspace);
        EXPECT_EQ(ReportsState(QString::fromLatin1(workspace), defaults).settings(), ReportSettings{});
    }
}

TEST(ReportsState, FieldsNotifyOnlyOnARealChange)
{
    ReportsState state(QStringLiteral("w1"), std::make_shared<MemoryUserDefaults>());
    QSignalSpy settings(&state, &ReportsState::settingsChanged);
    QSignalSpy loaded(&state, &ReportsState::loadedChanged);
    QSignalSpy summary(&state, &ReportsState::summaryChanged);
    QSignalSpy savedId(&state, &ReportsState::savedIdChanged);

    // Two of the four calls notify. The first sets the defaults the state already has, the second
    // changes q, the third repeats it, and the fourth changes roundTo alone.
    state.setSettings({});
    state.setSettings({.q = QStringLiteral("a")});
    state.setSettings({.q = QStringLiteral("a")});
    state.setSettings({.q = QStringLiteral("a"), .roundTo = 15}); // every field counts
    EXPECT_EQ(settings.size(), 2);

    // A request is made of the settings, the range and a revision number.
    const Request request{{}, reportWeek, 1};
    state.setLoaded(ReportTab::summary, request);
    state.setLoaded(ReportTab::summary, request);
    state.setLoaded(ReportTab::detailed, request);
    // The same tab with a new revision counts as a change and replaces that tab's entry. Of the
    // four calls only the repeat is silent, which gives three signals, while the map ends up with
    // two tabs.
    state.setLoaded(ReportTab::summary, Request{{}, reportWeek, 2});
    EXPECT_EQ(loaded.size(), 3);
    EXPECT_EQ(state.loaded().size(), 2u);

    QuorvelAPI::SummaryReport report;
    report.currency = QStringLiteral("EUR");
    state.setSummary(report);
    state.setSummary(report);
    EXPECT_EQ(summary.size(), 1);

    state.setSavedId(QStringLiteral("s1"));
    state.setSavedId(QStringLiteral("s1"));
    // Removing the id is a change like setting it, so the two signals are the first set and this
    // one.
    state.setSavedId(std::nullopt);
    EXPECT_EQ(savedId.size(), 2);
}

TEST(ReportsState, OnePerUserAndWorkspaceInTheAppModel)
{
    // The transport and the app model are given this manager by pointer. It is declared before
    // them so that it is destroyed after them.
    QNetworkAccessManager manager;
    auto defaults = std::make_shared<MemoryUserDefaults>();
    // A stored period for w2 shows that the app model's states read from the defaults passed in
    // here.
    defaults->setValue(QStringLiteral("reports:w2"), QStringLiteral(R"({"period":"today"})"));
    AppModel::Seams seams;
    seams.deviceName = QStringLiteral("Test computer");
    const std::unique_ptr<AppModel> made = QuorvelTest::makeAppModel(
        {.tokens = std::make_shared<QuorvelKit::MemoryTokenStore>(),
         .urlSession = {&manager, std::make_shared<QuorvelAPI::URLLoadingTransport>(&manager)},
         .defaults = defaults,
         .fixedServer = QUrl(QStringLiteral("http://127.0.0.1:9")),
         .cloud = QUrl(QStringLiteral("https://cloud.example")),
         .cloudWebApp = QUrl(QStringLiteral("https://app.example")),
         .openStore = [](const QUrl&, const QString&) { return nullptr; },
         .seams = seams});
    AppModel& app = *made;

    const auto first = reportsState(app, QStringLiteral("w1"));
    EXPECT_EQ(reportsState(app, QStringLiteral("w1")), first);
    // The key is made of the type, the user id and the workspace id. Nobody is signed in yet, so
    // the middle part is empty and two bars stand side by side.
    EXPECT_TRUE(app.keptStates().contains(QStringLiteral("ReportsState||w1")));
    const auto other = reportsState(app, QStringLiteral("w2"));
    EXPECT_NE(other, first);
    EXPECT_EQ(other->settings().period, QuorvelKit::ReportPeriod::today);

    QuorvelAPI::MeResponse me;
    me.id = QStringLiteral("u1");
    // Once the user is known the key changes to "ReportsState|u1|w1", so the same workspace gets a
    // new state. Asking again under the same user returns that one.
    app.setMe(me);
    const auto signedIn = reportsState(app, QStringLiteral("w1"));
    EXPECT_NE(signedIn, first);
    EXPECT_TRUE(app.keptStates().contains(QStringLiteral("ReportsState|u1|w1")));
    EXPECT_EQ(reportsState(app, QStringLiteral("w1")), signedIn);
}

TEST(ReportsRequest, DifferOnlyInTheSearch)
{
    const ReportSettings base{.tab = ReportTab::detailed, .q = QStringLiteral("ab")};
    ReportSettings typed = base;
    typed.q = QStringLiteral("abc");
    ReportSettings cleared = base;
    // Going from a search to none at all still counts as a difference in the search.
    cleared.q.reset();
    // Built from typed, so it differs from base in the search and in the page.
    ReportSettings otherPage = typed;
    otherPage.page = 2;
    const DayRange otherWeek{{2026, 12, 7}, {2026, 12, 13}};

    // The result is true when the search differs while the other settings and the range agree. The
    // revision is not weighed: it does no harm next to a changed search, and it is not enough by
    // itself.
    const struct {
        const char* name;
        Request a;
        Request b;
        bool onlySearch;
    } cases[] = {
        {"typed on", {base, reportWeek, 1}, {typed, reportWeek, 1}, true},
        {"cleared", {base, reportWeek, 1}, {cleared, reportWeek, 1}, true},
        {"another revision as well", {base, reportWeek, 1}, {typed, reportWeek, 2}, true},
        {"the same", {base, reportWeek, 1}, {base, reportWeek, 1}, false},
        {"another revision only", {base, reportWeek, 1}, {base, reportWeek, 2}, false},
        {"another field as well", {base, reportWeek, 1}, {otherPage, reportWeek, 1}, false},
        {"another range as well", {base, reportWeek, 1}, {typed, otherWeek, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request::differOnlyInSearch(c.a, c.b), c.onlySearch);
    }
}
