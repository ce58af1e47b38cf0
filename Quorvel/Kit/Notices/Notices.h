#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace Quorvel {

// One in-app message: a success or error sentence, shown exactly as given,
// with at most one action button. Two notices are equal exactly when their
// ids are: the same sentence shown twice is two notices.
class Notice {
    Q_GADGET
    QML_VALUE_TYPE(notice)
    // The id as text: what tells one notice from the next on screen.
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(Quorvel::Notice::Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool isError READ isError CONSTANT)
    Q_PROPERTY(bool hasAction READ hasAction CONSTANT)
    Q_PROPERTY(QString actionTitle READ actionTitle CONSTANT)

public:
    enum class Kind { success, error };
    Q_ENUM(Kind)

    // The one button: its label and what it does (run on the main thread).
    struct Action {
        QString title;
        std::function<void()> perform;
    };

    Notice() = default;
    Notice(QUuid id, QString text, Kind kind, std::optional<Action> action);

    QUuid id() const { return m_id; }
    QString key() const { return m_id.toString(QUuid::WithoutBraces); }
    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }
    bool isError() const { return m_kind == Kind::error; }
    const std::optional<Action>& action() const { return m_action; }
    bool hasAction() const { return m_action.has_value(); }
    QString actionTitle() const { return m_action ? m_action->title : QString(); }

    friend bool operator==(const Notice& a, const Notice& b) { return a.m_id == b.m_id; }

private:
    QUuid m_id;
    QString m_text;
    Kind m_kind = Kind::success;
    std::optional<Action> m_action;
};

// The app-wide service for in-app notices: at most one is current, and a new
// one replaces the old at once. Each shown notice hides by itself after its
// time (8 s with an action, else 6 s for an error and 3 s for a success),
// counted from its own showing on a clock that keeps counting while the
// computer sleeps (Qt's timers do not). Each `show` sets the notice's
// deadline on that clock; one single-shot timer, restarted by every `show`,
// looks at the deadline at least once a second and hides the notice it was
// started for, and nothing else, once the deadline has passed. After a
// suspend the notice is gone within a second of waking (at once when the
// desktop's wake-up calls `checkTime`).
//
// One instance, made by the app model and used on the main thread only.
// Views read `notice` while `hasNotice` holds, and call `performAction` (its
// button) and `dismiss` (its close button).
class Notices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app model")
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY hasNoticeChanged)
    Q_PROPERTY(Quorvel::Notice notice READ notice NOTIFY currentChanged)

public:
    // How long a notice stays; tests shorten them.
    struct Durations {
        std::chrono::milliseconds success = std::chrono::seconds(3);
        std::chrono::milliseconds error = std::chrono::seconds(6);
        std::chrono::milliseconds withAction = std::chrono::seconds(8);
    };

    // A clock that keeps counting while the computer sleeps: time since boot.
    using Clock = std::function<std::chrono::nanoseconds()>;
    static std::chrono::nanoseconds sinceBoot();

    explicit Notices(QObject* parent = nullptr);
    explicit Notices(Durations durations, QObject* parent = nullptr);
    // Tests give a clock of their own.
    Notices(Durations durations, Clock clock, QObject* parent = nullptr);
    ~Notices() override;

    // Makes a new notice with a fresh id current, replacing any on screen,
    // and starts its time.
    void show(const QString& text, Notice::Kind kind, std::optional<Notice::Action> action = std::nullopt);

    // The notice on screen, if any.
    const std::optional<Notice>& current() const { return m_current; }
    // Observers hear of it only when the notice differs (by id) from the one before;
    // a screen dismisses the notice by setting none.
    void setCurrent(std::optional<Notice> notice);

    // Clears the current notice, then runs its action if it has one.
    Q_INVOKABLE void performAction();
    // Hides the current notice.
    Q_INVOKABLE void dismiss();

    bool hasNotice() const { return m_current.has_value(); }
    // The current notice, or an empty one when there is none.
    Notice notice() const { return m_current.value_or(Notice()); }

    // How long a notice of this kind, with or without an action, stays.
    std::chrono::milliseconds duration(Notice::Kind kind, bool hasAction) const;

    // Hides the notice whose time ran out meanwhile (the computer woke up).
    void checkTime();

signals:
    void currentChanged();
    void hasNoticeChanged();

private:
    // Hides the notice `m_hiding` names when its deadline has passed, else
    // looks again later.
    void checkDeadline();

    const Durations m_durations;
    const Clock m_clock;
    std::optional<Notice> m_current;
    QTimer* m_timer = nullptr;
    QUuid m_hiding;
    std::chrono::nanoseconds m_deadline{0};
};

} // namespace Quorvel
