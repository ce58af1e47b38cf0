#pragma once

#include "Activity/ActivityDay.h"
#include "Time/DateInterval.h"
#include "Time/UserTime.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace Quorvel {

// The popover of a focus or run bar: what happened in one stretch of time.
// Pure texts and orders here; ActivityDetailsModel hands them to the view.
namespace ActivityDetails {

inline constexpr std::size_t shownSessions = 6;

// What the popover is made from.
struct Input {
    QString heading; // "Focus", or the agent's label
    QuorvelKit::DateInterval range;
    std::vector<QuorvelKit::FocusShare> shares;
    std::optional<qint64> switches; // none for a run
    QuorvelKit::ActivityDay day;
    QuorvelKit::UserTime time;
};

// Touches of the session inside the range, both ends included.
qint64 promptCount(const QuorvelKit::AgentSession& session, const QuorvelKit::DateInterval& range);
// Seconds the session's runs of the day share with the range.
double agentTime(const QuorvelKit::AgentSession& session, const QuorvelKit::ActivityDay& day,
                 const QuorvelKit::DateInterval& range);
// The day's sessions of any share: more prompts first, then titles
// descending, then the day's order.
std::vector<QuorvelKit::AgentSession> sessions(const Input& input);

// "09:00 – 10:30".
QString rangeText(const Input& input);
// The length, then " · " and "n switches" when there is at least one.
QString lengthText(const Input& input);
// The share's sessions' branches, deduplicated, sorted, joined with ", ";
// none when there are none.
std::optional<QString> branchLine(const QuorvelKit::FocusShare& share, const QuorvelKit::ActivityDay& day);
// "3 more sessions" beyond the sixth; none up to six.
std::optional<QString> moreText(std::size_t sessionCount);
// "2 prompts · agent 35m", or "agent 35m" without prompts in the range.
QString sessionDetail(const QuorvelKit::AgentSession& session, const Input& input);
// The title, or "Untitled session".
QString sessionTitle(const QuorvelKit::AgentSession& session);

} // namespace ActivityDetails

// The popover's texts for the view. `input` is an ActivityDetails::Input;
// every property follows it.
class ActivityDetailsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant input READ input WRITE setInput NOTIFY changed FINAL)
    Q_PROPERTY(QString heading READ heading NOTIFY changed FINAL)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed FINAL)
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY changed FINAL)
    // Maps of "name", "color", "notRepository", "branches" ("" for none)
    // and "duration" ("" with one share).
    Q_PROPERTY(QVariantList repositories READ repositories NOTIFY changed FINAL)
    // Maps of "agent", "title" and "detail", at most six.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY changed FINAL)
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed FINAL)

public:
    explicit ActivityDetailsModel(QObject* parent = nullptr);

    QVariant input() const { return m_input; }
    void setInput(const QVariant& input);
    void setInput(const ActivityDetails::Input& input);

    QString heading() const { return m_heading; }
    QString rangeText() const { return m_rangeText; }
    QString lengthText() const { return m_lengthText; }
    QVariantList repositories() const { return m_repositories; }
    QVariantList sessions() const { return m_sessions; }
    QString moreText() const { return m_moreText; }

signals:
    void changed();

private:
    QVariant m_input;
    QString m_heading;
    QString m_rangeText;
    QString m_lengthText;
    QVariantList m_repositories;
    QVariantList m_sessions;
    QString m_moreText;
};

} // namespace Quorvel
