#pragma once

#include "Kit/InputConnections.h"
#include "Kit/KeyedTask.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;

// The review card at the top of the timer screen: the most recent of the
// three days before today that has review items, unless suggestions are
// off or the user put that day off ("reviewCardDismissed" in the user
// defaults). Worked out on every read; `changed` follows the advisor, the
// tracker and the review. Loads the three days once per today.
class ReviewCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputChanged)
    Q_PROPERTY(bool shows READ shows NOTIFY changed)
    // "Yesterday: 3 to review".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    static constexpr const char* dismissedKey = "reviewCardDismissed";

    struct Pending {
        QuorvelKit::DayKey day;
        qint64 count = 0;
        friend bool operator==(const Pending&, const Pending&) = default;
    };

    explicit ReviewCardModel(QObject* parent = nullptr);
    ~ReviewCardModel() override;

    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);

    // Yesterday, two and three days ago.
    std::vector<QuorvelKit::DayKey> candidateDays() const;
    // The first candidate day with review items, and how many.
    std::optional<Pending> pending() const;
    // The day put off, "" for none.
    QString dismissed() const;
    // The day the card offers, when it shows.
    std::optional<Pending> shown() const;
    bool shows() const { return shown().has_value(); }
    QString title() const;
    QString summary() const;

    // Hides the card for the shown day.
    Q_INVOKABLE void notNow();
    // Opens the review of the shown day.
    Q_INVOKABLE void review();

signals:
    void inputChanged();
    void changed();

private:
    void follow();
    void refresh();
    bool enabled() const;
    QuorvelKit::DayKey today() const;

    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_connections;
    KeyedTask<QString> m_load;
};

} // namespace Quorvel
