#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace QuorvelKit {

// FNV-1a, 64 bits. Over no bytes it is the starting value: the offset basis
// unless another is given. Feed bytes in pieces through `Fnv1a` or hash one
// buffer with `fnv1a64`. Arithmetic is on quint64, whose wrap-around is defined.
class Fnv1a {
public:
    static constexpr quint64 offsetBasis = 0xcbf29ce484222325ULL;
    static constexpr quint64 prime = 0x100000001b3ULL;

    Fnv1a() = default;
    explicit Fnv1a(quint64 start) : m_hash(start) {}

    void add(QByteArrayView bytes)
    {
        quint64 h = m_hash;
        for (const char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= prime;
        }
        m_hash = h;
    }
    quint64 value() const { return m_hash; }

private:
    quint64 m_hash = offsetBasis;
};

inline quint64 fnv1a64(QByteArrayView bytes)
{
    Fnv1a h;
    h.add(bytes);
    return h.value();
}

} // namespace QuorvelKit
