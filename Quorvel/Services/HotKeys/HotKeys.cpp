#include "HotKeys.h"

#include <algorithm>

#include "HotKeyGrabber.h"
#include "X11HotKeyGrabber.h"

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
}

HotKeys::~HotKeys()
{
    for (const auto& [id, registration] : m_registered) m_grabber->ungrab(id);
    m_grabber->setPressHandler({});
}

QList<KeyCombo> HotKeys::register_(const QList<std::pair<KeyCombo, Action>>& bindings, QList<qsizetype>* refusedAt)
{
    for (const auto& [id, registration] : m_registered) m_grabber->ungrab(id);
    m_registered.clear();
    if (refusedAt) refusedAt->clear();

    QList<KeyCombo> refused;
    for (qsizetype position = 0; position < bindings.size(); ++position) {
        const auto& [combo, action] = bindings[position];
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

std::unique_ptr<HotKeyGrabber> HotKeys::systemGrabber() { return QuorvelPlatform::X11HotKeyGrabber::fromEnvironment(); }

} // namespace Quorvel

#include "moc_HotKeys.cpp"
