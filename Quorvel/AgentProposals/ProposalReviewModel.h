#pragma once

#include "Coding/Instant.h"
#include "Kit/InputConnections.h"
#include "Kit/KeyedTask.h"
#include "Services/AppModel/EntryEditing.h"
#include "Support/IdListModel.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>
#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QuorvelKit {
class Tracker;
struct AgentProposal;
} // namespace QuorvelKit

namespace Quorvel {

class ActionRunner;
class AppModel;
class Desktop;
class Notices;
class ProposalInbox;

// One item of the review's list, top to bottom: a day's header with its
// strip ("day"), a proposal's card ("proposal"), the heading of what was
// saved in this review ("savedHeading") and one saved proposal ("saved").
// `data` holds what the item shows; `topSpacing` the room above it.
struct ProposalReviewItem {
    QString id;
    QString kind;
    double topSpacing = 0;
    QVariantMap data;
    friend bool operator==(const ProposalReviewItem&, const ProposalReviewItem&) = default;
};

class ProposalReviewItems : public QuorvelKit::IdListModel<ProposalReviewItem> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The review's model makes its items.")
public:
    explicit ProposalReviewItems(QObject* parent = nullptr);
};

// The screen on which the user answers what the agents proposed: the
// proposals waiting in the tracker's workspace, by day (earliest first, each
// day's proposals by the start of their span), then what was saved in this
// review with its undo; header and footer texts and the buttons' states.
// Everything is worked out again whenever the inbox's lists, the tracker's
// entries or its catalog change. Every answer goes through the inbox.
//
// Its own state lives as long as the sheet: the proposal open in the entry
// editor (`editing`), the proposals whose add or undo runs (`busy`, by id),
// and whether Add All runs. The tasks it starts run to their end when the
// sheet is gone; they touch the model only while it lives, and show their
// notices through the app's notices, which outlive it.
//
// While shown it keeps the tracker's entries of the proposals' days up to
// date: one fetch per run of consecutive days, from the day before the run
// to the day after it, started again when the days change.
class ProposalReviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::IdListModelBase* items READ items CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(QString needText READ needText NOTIFY changed)
    Q_PROPERTY(QString closeTitle READ closeTitle NOTIFY changed)
    Q_PROPERTY(QString addTitle READ addTitle NOTIFY changed)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY changed)
    Q_PROPERTY(bool addingAll READ addingAll NOTIFY changed)
    Q_PROPERTY(bool editing READ isEditing NOTIFY editingChanged)

public:
    static inline const QString emptyTitle = QStringLiteral("Nothing waiting");
    static inline const QString emptyDescription =
        QStringLiteral("When you ask Claude Code or Codex to add or change time, what they propose waits here.");

    explicit ProposalReviewModel(QObject* parent = nullptr);
    ~ProposalReviewModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    // What the QML inputs give; tests set them directly. None is owned.
    void setInputs(ProposalInbox* inbox, QuorvelKit::Tracker* tracker, Notices* notices);

    QuorvelKit::IdListModelBase* items() const { return m_items; }
    const std::vector<ProposalReviewItem>& itemRows() const { return m_items->rows(); }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool hasPending() const { return m_hasPending; }
    bool showsList() const { return m_showsList; }
    QString needText() const { return m_needText; }
    QString closeTitle() const { return m_closeTitle; }
    QString addTitle() const { return m_addTitle; }
    bool addEnabled() const { return m_addEnabled; }
    bool addingAll() const { return m_addingAll; }
    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<EntryEditing>& editing() const { return m_editing; }
    const QSet<QString>& busy() const { return m_busy; }

    // ---- Derived, pure ----

    // The span that adding the proposal would save: the entry request over
    // the tracker's entry, from its start to the later of the start and its
    // stop (or `now` without one).
    static std::pair<QuorvelAPI::Instant, QuorvelAPI::Instant>
    span(const QuorvelKit::AgentProposal& proposal, const QuorvelKit::Tracker& tracker, QuorvelAPI::Instant now);
    // The day the proposal is listed under: of its proposed start, else of
    // the tracker's entry's start, else of its original's start, else of now.
    static QuorvelKit::DayKey dayOf(const QuorvelKit::AgentProposal& proposal, const QuorvelKit::Tracker& tracker,
                                    QuorvelAPI::Instant now);
    // "Proposed by " and the one client name of all the proposals, else
    // "Proposed by your agents".
    static QString titleFor(const std::vector<QuorvelKit::AgentProposal>& proposals);
    // The distinct days of the proposals, ascending.
    static std::vector<QuorvelKit::DayKey> sectionDays(const std::vector<QuorvelKit::AgentProposal>& pending,
                                                       const QuorvelKit::Tracker& tracker, QuorvelAPI::Instant now);
    // Runs of consecutive days of an ascending list.
    static std::vector<std::vector<QuorvelKit::DayKey>> dayRuns(const std::vector<QuorvelKit::DayKey>& days,
                                                                const QuorvelKit::Tracker& tracker);

    // ---- Actions ----

    // A row's "Add" or "Apply": the server saves it as proposed.
    Q_INVOKABLE void accept(const QString& proposalId);
    // A row's "Edit…": the proposal in the entry editor; its save marks it saved.
    Q_INVOKABLE void edit(const QString& proposalId);
    // The entry editor closed.
    Q_INVOKABLE void closeEditor();
    Q_INVOKABLE void discard(const QString& proposalId);
    Q_INVOKABLE void discardAll();
    Q_INVOKABLE void addAll();
    // An item of the saved list: takes the proposal's addition back.
    Q_INVOKABLE void undo(const QString& proposalId);
    // "Close" or "Done".
    Q_INVOKABLE void close();

signals:
    void inputsChanged();
    void changed();
    void editingChanged();

private:
    // Starts one of the review's actions; a failure that escapes its steps
    // shows as a notice (`fallback` without words of its own), then `done`.
    void runReviewAction(std::function<QCoro::Task<void>()> start, QString fallback,
                         std::function<void(ProposalReviewModel&)> done);
    struct DaysKey {
        std::vector<QuorvelKit::DayKey> days;
        const QuorvelKit::Tracker* tracker = nullptr;
        friend bool operator==(const DaysKey&, const DaysKey&) = default;
    };

    void follow();
    void update();
    void loadDays(const std::vector<QuorvelKit::AgentProposal>& pending);
    std::vector<QuorvelKit::AgentProposal> pending() const;
    std::optional<QuorvelKit::AgentProposal> pendingWithId(const QString& id) const;
    void setBusy(const QString& id, bool busy);
    void setAddingAll(bool addingAll);
    void setEditing(std::optional<EntryEditing> editing);

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    QPointer<ProposalInbox> m_inbox;
    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<Notices> m_notices;
    InputConnections m_connections;
    ProposalReviewItems* m_items;
    KeyedTask<DaysKey> m_days;

    QString m_title;
    QString m_subtitle;
    bool m_hasPending = false;
    bool m_showsList = false;
    QString m_needText;
    QString m_closeTitle;
    QString m_addTitle;
    bool m_addEnabled = false;
    bool m_addingAll = false;
    QSet<QString> m_busy;
    std::optional<EntryEditing> m_editing;
    // Accepting, adding and taking back; each ends in its `done`.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
