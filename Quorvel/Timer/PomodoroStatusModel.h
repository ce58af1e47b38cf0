#pragma once

#include "Coding/Instant.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Quorvel {

class Ticker;

// The Pomodoro capsule of the timer bar: while a timer runs, the time left
// in the current focus interval counted from the entry's start; otherwise
// the time left of the current break. Nothing while the Pomodoro is off, for
// a focus length of 0 minutes, without a break or after it. Redrawn every
// second. Main thread only.
class PomodoroStatusModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The timer bar makes its Pomodoro status.")
    Q_PROPERTY(bool shown READ shown NOTIFY statusChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY statusChanged)
    Q_PROPERTY(QString text READ text NOTIFY statusChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY statusChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY statusChanged)

public:
    struct Inputs {
        bool enabled = false;       // a signed-in user with the Pomodoro on
        qint64 focusMinutes = 0;
        std::optional<QuorvelAPI::Instant> runningStart;
        std::optional<QuorvelAPI::Instant> breakEnds;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    struct Status {
        QString symbol;
        QString text;
        QString tooltip;
        QString accessibleLabel;
        friend bool operator==(const Status&, const Status&) = default;
    };
    using Clock = std::function<QuorvelAPI::Instant()>;

    // What shows at `now`, or nothing.
    static std::optional<Status> status(const Inputs& inputs, QuorvelAPI::Instant now);

    explicit PomodoroStatusModel(QObject* parent = nullptr);
    ~PomodoroStatusModel() override;

    void setInputs(Inputs inputs);
    // The device's clock unless a test sets another.
    void setClock(Clock clock);
    Ticker* ticker() const { return m_ticker; }

    bool shown() const { return m_status.has_value(); }
    QString symbol() const { return m_status ? m_status->symbol : QString(); }
    QString text() const { return m_status ? m_status->text : QString(); }
    QString tooltip() const { return m_status ? m_status->tooltip : QString(); }
    QString accessibleLabel() const { return m_status ? m_status->accessibleLabel : QString(); }

    Q_INVOKABLE void refresh();

signals:
    void statusChanged();

private:
    Inputs m_inputs;
    Clock m_clock;
    Ticker* m_ticker;
    std::optional<Status> m_status;
};

} // namespace Quorvel
