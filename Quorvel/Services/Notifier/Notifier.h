#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "NotificationCenter.h"

namespace Quorvel {

// The app's system notifications: nine kinds, each with its category of
// buttons, posted through the system's notification centre; every click on a
// notification or a button reaches `onAction`. A kind's name is both its
// notification's identifier and its category's, so a new notification of a
// kind replaces the one of that kind still shown. One per run, on the main
// thread.
class Notifier : public QObject {
    Q_OBJECT

public:
    enum class Kind { reminder, focusDone, breakOver, splitOffer, switchOffer, splitSaved, quickEntry, proposals, dayReview };
    enum class Action { startTimer, stopTimer, continueEntry, startFrom, split, switchProject, keep, undo, review };

    static QString name(Kind kind);
    static QString name(Action action);
    static std::optional<Kind> kindNamed(const QString& name);
    static std::optional<Action> actionNamed(const QString& name);
    static QList<Kind> allKinds();

    using ActionHandler = std::function<void(std::optional<Action>, Kind)>;
    using Buttons = QList<std::pair<Action, QString>>;

    // The system's notification centre (the session bus's notification
    // server) unless another is given. Registers the nine built-in
    // categories; asks for no permission.
    explicit Notifier(std::unique_ptr<QuorvelPlatform::NotificationCenter> center = systemCenter(),
                      QObject* parent = nullptr);
    ~Notifier() override;

    // Shows a notification of `kind` at once. With `buttons` the kind's
    // category becomes those buttons (none when empty) and the centre gets
    // every category again; without, the kind keeps the buttons it has.
    void post(Kind kind, const QString& title, const QString& body, bool sound,
              const std::optional<Buttons>& buttons = std::nullopt);
    // Removes the shown notification of `kind`.
    void remove(Kind kind);
    // Whether the user (or the system) keeps notifications from showing.
    QCoro::Task<bool> notificationsDenied();

    QuorvelPlatform::NotificationCenter& center() const { return *m_center; }
    const QHash<QString, QuorvelPlatform::NotificationCategory>& categories() const { return m_categories; }

    // Set by the desktop controller: every click, on the main thread. The
    // action is none for a click on the notification itself; a category the
    // app does not know is `reminder`.
    ActionHandler onAction;
    // Brings the app to the front; called before `onAction` for a button
    // that does.
    std::function<void()> activate;

    static std::unique_ptr<QuorvelPlatform::NotificationCenter> systemCenter();

private:
    void respond(const QString& action, const QString& category);
    void handCategoriesOver();

    std::unique_ptr<QuorvelPlatform::NotificationCenter> m_center;
    QHash<QString, QuorvelPlatform::NotificationCategory> m_categories;
    // The same categories in their first order, as the centre is given them.
    QList<QuorvelPlatform::NotificationCategory> m_order;
};

} // namespace Quorvel
