#pragma once

// What the app model is made of: QuorvelApp hands it the app's parts, tests
// their own (a stand-in server, short timings, a scripted browser).

#include "Services/AppModel/AppModel.h"
#include "Services/SignIn/BrowserSignIn.h"
#include "Services/SignIn/PasskeyAuthorization.h"
#include "Store/Outbox.h"
#include "Sync/LiveSync.h"

#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace Quorvel {

// What tests replace.
struct AppModelSeams {
    struct Timings {
        // Between two checks of the running entry.
        std::chrono::milliseconds poll = std::chrono::seconds(60);
        // The quiet time that merges refresh requests into one run.
        std::chrono::milliseconds refreshQuiet = std::chrono::milliseconds(300);
        // How old the last refresh must be for refreshIfStale to refresh.
        std::chrono::milliseconds staleAfter = std::chrono::seconds(30);
        // How long the start waits for the keyring before it opens the
        // remembered account from its store (or says it waits).
        std::chrono::milliseconds keyringGrace = std::chrono::seconds(1);
    };
    Timings timings;
    // Where network reports come from; null: none ever come (online).
    std::shared_ptr<QuorvelKit::ReachabilitySource> reachability;
    // The model's present moment (clock, trackers); AppClock::now when null.
    AppModel::Clock clock;
    // The name sessions sign in with; this computer's when none.
    std::optional<QString> deviceName;
    // The account's services.
    QuorvelKit::Outbox::Pauses outboxPauses = QuorvelKit::Outbox::defaultPauses;
    QuorvelKit::LiveSync::Timings liveSync;
    // The platform's sign-in drivers, kept for the model's whole life.
    std::shared_ptr<BrowserSignIn> browserSignIn = std::make_shared<BrowserSignIn>();
    std::shared_ptr<PasskeyAuthorization> passkeyAuthorization = std::make_shared<PasskeyAuthorization>();
    // The desktop's browser for the web app's pages; the system's when null.
    std::shared_ptr<QuorvelPlatform::BrowserOpener> webBrowser;
};

struct AppModelOptions {
    std::shared_ptr<QuorvelKit::TokenStore> tokens;
    AppModel::URLSession urlSession;
    std::shared_ptr<QuorvelKit::UserDefaults> defaults;
    // The server whatever the defaults say; none: the user's choice.
    std::optional<QUrl> fixedServer;
    // The hosted server, the addresses it had before, and its web app.
    QUrl cloud;
    QList<QUrl> formerServers;
    QUrl cloudWebApp;
    AppModel::OpenStore openStore = &AppModel::defaultOpenStore;
    AppModelSeams seams;
};

} // namespace Quorvel
