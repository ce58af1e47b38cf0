#pragma once

#include "Records/TimeEntryResponse.h"
#include "Splits/RepositoryLinks.h"
#include "Splits/SplitSuggestion.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace QuorvelAPI {
struct ProjectResponse;
}

namespace QuorvelKit {
class Catalog;
class Tracker;
class UserTime;
} // namespace QuorvelKit

namespace Quorvel {

struct EntryEditing;

// The split offer on show: the running entry and how its time divides.
struct SplitOffer {
    QuorvelAPI::TimeEntryResponse entry;
    QuorvelKit::SplitSuggestion suggestion;
};

// The drift offer on show: the entry whose work moved to another project.
struct DriftOffer {
    QuorvelAPI::TimeEntryResponse entry;
};

// The advisor that offers to split entries between projects from the agents'
// activity. Main thread only; observed: `offer` and `driftOffer`.
//
// This is the least the main window reads: suggestions are off, so no offer
// is ever made on its own (tests set them), every suggestion is none and a
// refresh loads nothing.
class SplitAdvisor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The desktop controller makes its split advisor.")
    Q_PROPERTY(bool hasOffer READ hasOffer NOTIFY offerChanged)
    Q_PROPERTY(QString offerEntryId READ offerEntryId NOTIFY offerChanged)
    Q_PROPERTY(bool hasDriftOffer READ hasDriftOffer NOTIFY driftOfferChanged)
    Q_PROPERTY(QString driftOfferEntryId READ driftOfferEntryId NOTIFY driftOfferChanged)

public:
    // The key of a screen's loading task: equal requests need no reload.
    struct Request {
        std::vector<QuorvelKit::DayKey> days;
        qint64 context = 0;
        qint64 revision = 0;
        friend bool operator==(const Request&, const Request&) = default;
    };

    explicit SplitAdvisor(QObject* parent = nullptr);
    ~SplitAdvisor() override;

    bool isEnabled() const { return false; }

    const std::optional<SplitOffer>& offer() const { return m_offer; }
    // Observers hear only of a change of the offer's entry id (or of there being one).
    void setOffer(std::optional<SplitOffer> offer);
    const std::optional<DriftOffer>& driftOffer() const { return m_driftOffer; }
    void setDriftOffer(std::optional<DriftOffer> offer);

    bool hasOffer() const { return m_offer.has_value(); }
    QString offerEntryId() const { return m_offer ? m_offer->entry.id : QString(); }
    bool hasDriftOffer() const { return m_driftOffer.has_value(); }
    QString driftOfferEntryId() const { return m_driftOffer ? m_driftOffer->entry.id : QString(); }

    Request request(const std::vector<QuorvelKit::DayKey>& days, const QuorvelKit::UserTime& time) const;
    // Loads the agent activity of the days as needed; nothing to load here.
    QCoro::Task<void> refresh(std::vector<QuorvelKit::DayKey> days, QuorvelKit::Tracker* tracker);
    // The split suggestion for the entry, or none.
    std::optional<QuorvelKit::SplitSuggestion> suggestion(const QuorvelAPI::TimeEntryResponse& entry,
                                                          const QuorvelKit::UserTime& time,
                                                          const std::vector<QuorvelAPI::ProjectResponse>& projects,
                                                          QuorvelAPI::Instant now) const;
    // Where the agents' attention lay in the `window` seconds up to `now`,
    // most first; empty while suggestions are off.
    std::vector<QuorvelKit::RepositoryLinks::Placement>
    agentsNowProjects(const QuorvelKit::UserTime& time, const std::vector<QuorvelAPI::ProjectResponse>& projects,
                      QuorvelAPI::Instant now, double window) const;
    // The editor request that opens the entry with its suggested split; here
    // the entry with the split chooser showing.
    EntryEditing editingForOffer(const QuorvelAPI::TimeEntryResponse& entry,
                                 const std::optional<QuorvelKit::SplitSuggestion>& suggestion,
                                 const QuorvelKit::Catalog& catalog) const;

signals:
    void offerChanged();
    void driftOfferChanged();

private:
    std::optional<SplitOffer> m_offer;
    std::optional<DriftOffer> m_driftOffer;
};

} // namespace Quorvel
