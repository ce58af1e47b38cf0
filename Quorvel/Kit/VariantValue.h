#pragma once

#include <QMetaType>
#include <QVariant>

namespace Quorvel {

// The value a QVariant holds when it holds exactly a T, else null; valid
// while the variant is unchanged. For values handed through QML untouched
// (days, user times, suggestions), also those without a default constructor.
template <typename T>
const T* variantValue(const QVariant& variant)
{
    return variant.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(variant.constData()) : nullptr;
}

} // namespace Quorvel
