#pragma once

#include "Coding/Instant.h"
#include "Kit/InputConnections.h"
#include "Services/SplitAdvisor/SplitOffers.h"
#include "Support/IdListModel.h"
#include "Time/DayKey.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelAPI {
struct TimeEntryResponse;
}

namespace QuorvelKit {
class Catalog;
class Tracker;
} // namespace QuorvelKit

namespace Quorvel {

class ActionRunner;
class AppModel;
class Desktop;

// What an entry shows under its description: the split label of a split
// entry ("split", with `parts` as the label reads them: maps of "name",
// "color" and "percent"), else its project with the task ("project"), else
// nothing ("none", also for a project the catalog does not hold).
struct MenuBarProjectLine {
    QString kind = QStringLiteral("none");
    QVariantList parts;
    QString projectName;
    QString projectColor;
    QString taskName;

    static MenuBarProjectLine of(const QuorvelAPI::TimeEntryResponse& entry, const QuorvelKit::Catalog& catalog);
    QVariantMap variant() const;
    friend bool operator==(const MenuBarProjectLine&, const MenuBarProjectLine&) = default;
};

// One finished entry to continue.
struct MenuBarRecentRow {
    QString id;
    QString description; // "No description" for an empty one
    bool hasDescription = false;
    QVariantMap line;    // MenuBarProjectLine::variant

    friend bool operator==(const MenuBarRecentRow&, const MenuBarRecentRow&) = default;
};

class MenuBarRecentList : public QuorvelKit::IdListModel<MenuBarRecentRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The menu-bar panel's model makes its rows.")

public:
    explicit MenuBarRecentList(QObject* parent = nullptr);
};

// The tray panel, a small timer that works without the main window: the
// status line without a workspace; the running entry (description, project
// line, live clock, Stop) with the split or drift offer under it, or the
// description field with Start; the prompts for waiting agent proposals and
// for today's day review; the five latest finished entries to continue; the
// quick-entry row; "Open Quorvel" and "Quit". Everything a view shows or a
// click does is here; the view lays it out. The field's text is the model's
// `description`, kept until a start succeeds.
//
// It reads the app model, its tracker and the desktop controller's services
// (the split advisor, the applier's change summary, the proposals inbox, the
// day review) and recomputes when they tell of a change; `update()` does it
// at once. The clock counts to the app's server-corrected clock (the app
// model's `now`), the one the tray's tooltip and the stop time use.
class MenuBarPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool hasTracker READ hasTracker NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    Q_PROPERTY(QString runningDescription READ runningDescription NOTIFY changed)
    Q_PROPERTY(bool runningHasDescription READ runningHasDescription NOTIFY changed)
    Q_PROPERTY(QVariantMap runningLine READ runningLineVariant NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY clockChanged)
    Q_PROPERTY(Quorvel::MenuBarRecentList* recent READ recent CONSTANT)
    Q_PROPERTY(bool hasRecent READ hasRecent NOTIFY changed)
    Q_PROPERTY(QString offerKind READ offerKind NOTIFY changed)
    Q_PROPERTY(QString offerTitle READ offerTitle NOTIFY changed)
    Q_PROPERTY(QString offerDetail READ offerDetail NOTIFY changed)
    Q_PROPERTY(QString offerRefuseTitle READ offerRefuseTitle NOTIFY changed)
    Q_PROPERTY(QString offerRefuseHelp READ offerRefuseHelp NOTIFY changed)
    Q_PROPERTY(QString offerTakeTitle READ offerTakeTitle NOTIFY changed)
    Q_PROPERTY(bool showsProposals READ showsProposals NOTIFY changed)
    Q_PROPERTY(QString proposalsTitle READ proposalsTitle NOTIFY changed)
    Q_PROPERTY(bool showsDayReview READ showsDayReview NOTIFY changed)
    Q_PROPERTY(QString dayReviewTitle READ dayReviewTitle NOTIFY changed)
    // The quick-entry combination, "" where it does not reach the app from
    // other apps (refused, or a session that lets no app take keys).
    Q_PROPERTY(QString quickEntryShortcut READ quickEntryShortcut NOTIFY changed)

public:
    using Clock = std::function<QuorvelAPI::Instant()>;

    explicit MenuBarPanelModel(QObject* parent = nullptr);
    ~MenuBarPanelModel() override;

    AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    Desktop* desktop() const { return m_desktop; }
    void setDesktop(Desktop* desktop);
    // The clock of the running row and of Stop; the app model's `now` (the
    // server-corrected clock) when none is set.
    void setClock(Clock clock);
    QuorvelAPI::Instant now() const;
    // What Quit does; the application's quit when none is set.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    const QString& description() const { return m_description; }
    void setDescription(const QString& description);

    bool hasTracker() const { return m_state.hasTracker; }
    // Without a tracker: "Loading…" while signed in, else "Sign in to start
    // tracking your time."; empty with one.
    QString statusText() const { return m_state.statusText; }
    static QString statusText(bool hasTracker, int phase);

    bool isRunning() const { return m_state.running; }
    QString runningDescription() const { return m_state.runningDescription; }
    bool runningHasDescription() const { return m_state.runningHasDescription; }
    const MenuBarProjectLine& runningLine() const { return m_state.runningLine; }
    QVariantMap runningLineVariant() const { return m_state.runningLine.variant(); }
    // The running entry's elapsed time, "1:02:05"; empty without one.
    QString clock() const { return m_clock; }

    MenuBarRecentList* recent() const { return m_recent; }
    bool hasRecent() const { return m_recent->count() > 0; }
    // The entries' latest finished ones, one per set of details (the billable
    // choice aside), latest first, at most 5.
    // Only the kept ones are copied.
    static std::vector<QuorvelAPI::TimeEntryResponse>
    recentEntries(const std::vector<QuorvelAPI::TimeEntryResponse>& entries);

    // "split", "drift" or "" for no offer box.
    QString offerKind() const { return m_state.offerKind; }
    QString offerTitle() const { return m_state.offerTitle; }
    QString offerDetail() const { return m_state.offerDetail; }
    QString offerRefuseTitle() const { return m_state.offerRefuseTitle; }
    QString offerRefuseHelp() const { return m_state.offerRefuseHelp; }
    QString offerTakeTitle() const { return m_state.offerTakeTitle; }

    bool showsProposals() const { return !m_state.proposalsTitle.isEmpty(); }
    QString proposalsTitle() const { return m_state.proposalsTitle; }
    bool showsDayReview() const { return !m_state.dayReviewTitle.isEmpty(); }
    QString dayReviewTitle() const { return m_state.dayReviewTitle; }
    // The day the day-review prompt was drawn for.
    const std::optional<QuorvelKit::DayKey>& dayReviewDay() const { return m_state.reviewDay; }

    // The quick-entry combination as the system writes it ("Meta+Ctrl+Alt+K"),
    // "" without one.
    QString quickEntryShortcut() const { return m_state.quickEntryShortcut; }

    // Recomputes everything but the clock.
    Q_INVOKABLE void update();
    // Recomputes the clock (the view's one-second timer).
    Q_INVOKABLE void tick();

    // Starts a timer with the field's text exactly as typed (an empty one
    // too); the field empties once the timer started.
    Q_INVOKABLE void start();
    // The description field's commands: Return starts; the arrows and Escape
    // are left to the field.
    Q_INVOKABLE bool handleCommand(int command);
    // Stops the running entry now; when that opened the entry editor, the
    // main window comes forward.
    Q_INVOKABLE void stop();
    // Starts a new timer with the details of the recent entry.
    Q_INVOKABLE void continueEntry(const QString& id);
    Q_INVOKABLE void openQuickEntry();
    Q_INVOKABLE void openMain();
    Q_INVOKABLE void quit();
    // The offer box's buttons: "Keep as Is" / "Not Now", and the take.
    Q_INVOKABLE void refuseOffer();
    Q_INVOKABLE void takeOffer();
    // The prompts: the proposals review, and the review of the day drawn.
    Q_INVOKABLE void openProposals();
    Q_INVOKABLE void openDayReview();

signals:
    void modelChanged();
    void desktopChanged();
    void descriptionChanged();
    void changed();
    void clockChanged();
    // A start, stop or continue ended (tests and diagnostics).
    void finished();

private:
    // Starts one of the panel's actions; a failure that escapes it shows as
    // a notice (`fallback` without words of its own), then `finished`.
    void runPanelAction(std::function<QCoro::Task<void>()> start, QString fallback);
    struct State {
        bool hasTracker = false;
        QString statusText;
        bool running = false;
        QString runningDescription;
        bool runningHasDescription = false;
        MenuBarProjectLine runningLine;
        QString offerKind;
        QString offerTitle;
        QString offerDetail;
        QString offerRefuseTitle;
        QString offerRefuseHelp;
        QString offerTakeTitle;
        QString proposalsTitle;
        QString dayReviewTitle;
        std::optional<QuorvelKit::DayKey> reviewDay;
        QString quickEntryShortcut;
        friend bool operator==(const State&, const State&) = default;
    };

    void follow();
    void recompute();
    void computeOffer(const QuorvelAPI::TimeEntryResponse& running, QuorvelKit::Tracker& tracker, State& state);

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    Clock m_clockFunction;
    std::function<void()> m_quit;
    QString m_description;
    State m_state;
    QString m_clock;
    MenuBarRecentList* m_recent;
    // The entries of the recent rows as drawn, and the offer on show.
    std::vector<QuorvelAPI::TimeEntryResponse> m_recentEntries;
    std::variant<std::monostate, SplitOffer, DriftOffer> m_offer;
    InputConnections m_connections;
    bool m_updating = false;
    bool m_updateAgain = false;
    // Start, stop and continue; each ends in `finished`.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
