/*
 * Turns the app's kinds and actions into the string identifiers a notification centre works with,
 * and turns the strings of a click back into enum values. Construction installs the click handler
 * and hands over the built-in categories; post() may first replace a kind's buttons and then adds
 * the request; a click comes back through respond(). The categories are held twice, in
 * m_categories for lookup by name and in m_order for the centre, and post() has to change both
 * together.
 */
#include "Notifier.h"

#include "FreedesktopNotificationCenter.h"

#include <QPointer>

#include <array>

namespace Quorvel {

namespace {

using QuorvelPlatform::NotificationAction;
using QuorvelPlatform::NotificationCategory;

// name() and kindNamed() both read this table, so the two directions agree, and allKinds() returns
// its order. A new enumerator needs a row here and a larger array size; without a row its name is
// empty.
constexpr std::array<std::pair<Notifier::Kind, const char16_t*>, 9> kKinds{{
    {Notifier::Kind::reminder, u"reminder"},
    {Notifier::Kind::focusDone, u"focusDone"},
    {Notifier::Kind::breakOver, u"breakOver"},
    {Notifier::Kind::splitOffer, u"splitOffer"},
    {Notifier::Kind::switchOffer, u"switchOffer"},
    {Notifier::Kind::splitSaved, u"splitSaved"},
    {Notifier::Kind::quickEntry, u"quickEntry"},
    {Notifier::Kind::proposals, u"proposals"},
    {Notifier::Kind::dayReview, u"dayReview"},
}};

constexpr std::array<std::pair<Notifier::Action, const char16_t*>, 9> kActions{{
    {Notifier::Action::startTimer, u"startTimer"},
    {Notifier::Action::stopTimer, u"stopTimer"},
    {Notifier::Action::continueEntry, u"continueEntry"},
    {Notifier::Action::startFrom, u"startFrom"},
    {Notifier::Action::split, u"split"},
    {Notifier::Action::switchProject, u"switchProject"},
    {Notifier::Action::keep, u"keep"},
    {Notifier::Action::undo, u"undo"},
    {Notifier::Action::review, u"review"},
}};

NotificationAction actionButton(Notifier::Action action, const char* title, bool foreground = false)
{
    // `foreground` takes effect in respond(), which calls `activate` only for a button that has it
    // set.
    return NotificationAction{Notifier::name(action), QString::fromUtf8(title), foreground};
}

// The built-in categories, in this order.
QList<NotificationCategory> builtInCategories()
{
    using A = Notifier::Action;
    using K = Notifier::Kind;
    // startFrom is in none of these, so its button shows only when a caller passes it to post().
    return {
        {Notifier::name(K::reminder), {actionButton(A::startTimer, "Start Timer")}},
        {Notifier::name(K::focusDone), {actionButton(A::stopTimer, "Stop Timer")}},
        {Notifier::name(K::breakOver), {actionButton(A::continueEntry, "Continue")}},
        {Notifier::name(K::splitOffer), {actionButton(A::split, "Split"), actionButton(A::keep, "Keep as Is")}},
        {Notifier::name(K::quickEntry), {actionButton(A::undo, "Undo")}},
        {Notifier::name(K::proposals), {actionButton(A::review, "Review", true)}},
        {Notifier::name(K::switchOffer), {actionButton(A::switchProject, "Switch"), actionButton(A::keep, "Not Now")}},
        {Notifier::name(K::dayReview), {actionButton(A::review, "Review", true)}},
        {Notifier::name(K::splitSaved), {actionButton(A::undo, "Undo")}},
    };
}

} // namespace

QString Notifier::name(Kind kind)
{
    for (const auto& [k, text] : kKinds)
        if (k == kind) return QString::fromUtf16(text);
    return {};
}

QString Notifier::name(Action action)
{
    for (const auto& [a, text] : kActions)
        if (a == action) return QString::fromUtf16(text);
    return {};
}

std::optional<Notifier::Kind> Notifier::kindNamed(const QString& name)
{
    // The match is exact, case included: "reminder" is found, "Reminder" gives none.
    for (const auto& [k, text] : kKinds)
        if (name == QStringView(text)) return k;
    return std::nullopt;
}

std::optional<Notifier::Action> Notifier::actionNamed(const QString& name)
{
    for (const auto& [a, text] : kActions)
        if (name == QStringView(text)) return a;
    return std::nullopt;
}

QList<Notifier::Kind> Notifier::allKinds()
{
    QList<Kind> kinds;
    for (const auto& [k, text] : kKinds) kinds.append(k);
    return kinds;
}

Notifier::Notifier(std::unique_ptr<QuorvelPlatform::NotificationCenter> center, QObject* parent)
    : QObject(parent), m_center(std::move(center))
{
    // The handler is stored in the centre, so it holds a guarded pointer and does nothing once the
    // notifier is gone.
    QPointer<Notifier> self(this);
    m_center->setResponseHandler([self](const QString& action, const QString& category) {
        if (self) self->respond(action, category);
    });
    m_order = builtInCategories();
    for (const NotificationCategory& category : std::as_const(m_order)) m_categories.insert(category.identifier, category);
    handCategoriesOver();
}

// Replaces the handler with an empty one while m_center still exists; the member is destroyed only
// after this body.
Notifier::~Notifier() { m_center->setResponseHandler({}); }

void Notifier::post(Kind kind, const QString& title, const QString& body, bool sound,
                    const std::optional<Buttons>& buttons)
{
    const QString identifier = name(kind);
    if (buttons) {
        // The new buttons stay for later posts of this kind that pass none; the built-in ones do
        // not come back by themselves. They are all made with foreground false, so a "Review"
        // button given here no longer calls `activate`, unlike the built-in one.
        NotificationCategory category{identifier, {}};
        for (const auto& [action, buttonTitle] : *buttons)
            category.actions.append(NotificationAction{name(action), buttonTitle, false});
        m_categories.insert(identifier, category);
        // Replaced in place, so the category keeps its position in the list.
        for (NotificationCategory& kept : m_order)
            if (kept.identifier == identifier) kept = category;
        // Handed over before the request is added, so that the category the request names already
        // has the new buttons.
        handCategoriesOver();
    }
    m_center->add(QuorvelPlatform::NotificationRequest{identifier, title, body, sound, identifier});
}

void Notifier::remove(Kind kind) { m_center->removeDelivered({name(kind)}); }

QCoro::Task<bool> Notifier::notificationsDenied() { return m_center->notificationsDenied(); }

void Notifier::handCategoriesOver() { m_center->setCategories(m_order); }

void Notifier::respond(const QString& actionName, const QString& categoryName)
{
    const std::optional<Action> action = actionNamed(actionName);
    // An unknown category falls back to reminder, yet the lookup below still uses the name as
    // received, finds no buttons for it and so activates nothing.
    const Kind kind = kindNamed(categoryName).value_or(Kind::reminder);
    if (action) {
        // A copy, so the loop stays valid if `activate` posts a notification and thereby changes
        // m_categories.
        const NotificationCategory category = m_categories.value(categoryName);
        for (const NotificationAction& shown : category.actions)
            if (shown.identifier == actionName && shown.foreground && activate) activate();
    }
    if (onAction) onAction(action, kind);
}

std::unique_ptr<QuorvelPlatform::NotificationCenter> Notifier::systemCenter()
{
    return std::make_unique<QuorvelPlatform::FreedesktopNotificationCenter>();
}

} // namespace Quorvel

#include "moc_Notifier.cpp"
