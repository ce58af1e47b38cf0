#include "HotKeys.h"

#include <algorithm>

#include "HotKeyGrabber.h"
#include "PortalHotKeyGrabber.h"
#include "X11HotKeyGrabber.h"

#include <QDBusConnection>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace Quorvel {

namespace {

using QuorvelPlatform::HotKeyGrabber;

HotKeyGrabber::Modifiers grabberModifiers(qint64 flags)
{
    HotKeyGrabber::Modifiers modifiers;
    if (flags & KeyCombo::shift) modifiers |= HotKeyGrabber::Modifier::shift;
    if (flags & KeyCombo::control) modifiers |= HotKeyGrabber::Modifier::control;
    if (flags & KeyCombo::option) modifiers |= HotKeyGrabber::Modifier::alt;
    if (flags & KeyCombo::command) modifiers |= HotKeyGrabber::Modifier::super;
    return modifiers;
}

} // namespace

HotKeys::HotKeys(std::unique_ptr<HotKeyGrabber> grabber, QObject* parent)
    : QObject(parent), m_grabber(std::move(grabber))
{
    // The grabber lives as long as this object, so the handler never outlives it.
    m_grabber->setPressHandler([this](unsigned id, unsigned long timestamp) { handlePress(id, timestamp); });
    m_grabber->setRefusalHandler([this](unsigned id) { handleLateRefusal(id); });
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

HotKeys::~HotKeys()
{
    for (const auto& [id, registration] : m_registered) m_grabber->ungrab(id);
    m_grabber->setPressHandler({});
    m_grabber->setRefusalHandler({});
}

QList<KeyCombo> HotKeys::register_(const QList<std::pair<KeyCombo, Action>>& bindings, QList<qsizetype>* refusedAt)
{
    for (const auto& [id, registration] : m_registered) m_grabber->ungrab(id);
    m_registered.clear();
    m_inWindow.clear();
    if (refusedAt) refusedAt->clear();

    QList<KeyCombo> refused;
    for (qsizetype position = 0; position < bindings.size(); ++position) {
        // Named references, not a structured binding: the lambda below captures combo.
        const KeyCombo& combo = bindings[position].first;
        const Action& action = bindings[position].second;
        if (!(combo.modifiers & KeyCombo::anchoringModifiers)) continue;
        const unsigned id = m_nextId++;
        // X lets a client grab a combination it already holds, with no
        // error: the later binding would never run, so it is refused.
        const bool taken = std::any_of(m_registered.begin(), m_registered.end(),
                                       [&](const auto& entry) { return entry.second.combo == combo; });
        const std::optional<int> evdev = KeyCodes::evdevCode(combo.keyCode);
        if (!taken && evdev && m_grabber->grab(id, *evdev, grabberModifiers(combo.modifiers)))
            m_registered.emplace(id, Registration{combo, action});
        else {
            if (!taken) m_inWindow.append(Registration{combo, action});
            refused.append(combo);
            if (refusedAt) refusedAt->append(position);
        }
    }
    return refused;
}

void HotKeys::handlePress(unsigned id, unsigned long timestamp)
{
    const auto it = m_registered.find(id);
    if (it == m_registered.end()) return;
    // The action may register anew and so drop this binding: run a copy.
    const Action action = it->second.action;
    QPointer<HotKeys> self(this);
    emit pressed(id, timestamp);
    if (self && action) action();
}

void HotKeys::handleLateRefusal(unsigned id)
{
    const auto it = m_registered.find(id);
    if (it == m_registered.end()) return;
    const Registration registration = it->second;
    m_registered.erase(it);
    m_inWindow.append(registration);
    emit refusedLater(registration.combo);
}

bool HotKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window first, then its items: taken at the window.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || m_inWindow.isEmpty()) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    const std::optional<qint64> keyCode = KeyCodes::keyCodeOfPress(key->key(), key->nativeScanCode());
    if (!keyCode) return false;
    qint64 modifiers = 0;
    if (key->modifiers() & Qt::ControlModifier) modifiers |= KeyCombo::control;
    if (key->modifiers() & Qt::AltModifier) modifiers |= KeyCombo::option;
    if (key->modifiers() & Qt::ShiftModifier) modifiers |= KeyCombo::shift;
    if (key->modifiers() & Qt::MetaModifier) modifiers |= KeyCombo::command;
    const KeyCombo pressed{*keyCode, modifiers};
    for (const Registration& registration : std::as_const(m_inWindow)) {
        if (registration.combo != pressed) continue;
        // The action may register anew: run a copy.
        const Action action = registration.action;
        if (action) action();
        return true;
    }
    return false;
}

std::unique_ptr<HotKeyGrabber> HotKeys::systemGrabber()
{
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland"
        || (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (!wayland) return QuorvelPlatform::X11HotKeyGrabber::fromEnvironment();
    // XWayland's root window sees no keys typed in Wayland apps: only the
    // desktop portal reaches the app from them.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) return std::make_unique<QuorvelPlatform::PortalHotKeyGrabber>(bus);
    return std::make_unique<QuorvelPlatform::NoHotKeyGrabber>();
}

} // namespace Quorvel

#include "moc_HotKeys.cpp"
