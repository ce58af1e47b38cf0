#pragma once

#include <type_traits>
#include <utility>

namespace QuorvelKit {

// Assigns a new value to an observed field and emits the owner's change
// signal only when the value differs: the one way a model's setter notifies.
// Returns whether it changed. `changed` is a parameterless signal of the owner
// (or of one of its bases), e.g. &Tracker::stateChanged; the value's type
// comes from the field alone, so literals convert.
//
//   void Model::setTitle(QString title) { assign(this, m_title, std::move(title), &Model::titleChanged); }
template <typename Owner, typename T, typename Signal>
bool assign(Owner* owner, T& current, std::type_identity_t<T> given, Signal changed)
{
    if (current == given) return false;
    current = std::move(given);
    (owner->*changed)(); // emits the signal
    return true;
}

} // namespace QuorvelKit
