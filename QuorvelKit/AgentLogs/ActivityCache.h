#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace QuorvelKit {

// A bounded map that drops its least recently used entries to stay within a
// count limit and a limit on the sum of the entries' costs (estimates that
// stand for bytes). A plain value without locks: its owner gives it
// exclusive access, and even a lookup changes it (recency). Keys compare as
// their type's operator== and qHash: a path key compares exactly.
template <typename Key, typename Value>
class ActivityCache {
public:
    struct Entry {
        Value value;
        qint64 cost = 1;
        quint64 used = 0;
    };

    ActivityCache(qint64 byteLimit, qint64 countLimit) : m_byteLimit(byteLimit), m_countLimit(countLimit) {}

    qint64 byteLimit() const { return m_byteLimit; }
    qint64 countLimit() const { return m_countLimit; }
    quint64 clock() const { return m_clock; }
    qint64 bytes() const { return m_bytes; }
    qsizetype count() const { return m_entries.size(); }
    bool contains(const Key& key) const { return m_entries.contains(key); }
    const QHash<Key, Entry>& entries() const { return m_entries; }
    QList<Key> keys() const { return m_entries.keys(); }

    // A hit makes the entry the most recently used; the pointer is valid
    // until the cache changes next. A miss changes nothing.
    const Value* lookup(const Key& key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end()) return nullptr;
        it->used = ++m_clock;
        return &it->value;
    }

    std::optional<Value> value(const Key& key)
    {
        const Value* v = lookup(key);
        if (!v) return std::nullopt;
        return *v;
    }

    // Stores `value` under `key`. A key's earlier value is gone even when the
    // new one is not kept (its cost exceeds the byte limit, the count limit
    // is 0 or less, or making room would evict an entry used after
    // `keepUsedAfter`). Returns whether the value is kept.
    //
    // With `keepUsedAfter` set to the clock at the start of a walk over more
    // entries than fit, the walk keeps what it found first instead of
    // cycling through the cache and leaving only its own last entries.
    bool insert(Value value, const Key& key, qint64 cost, std::optional<quint64> keepUsedAfter = std::nullopt)
    {
        remove(key);
        if (cost < 1) cost = 1;
        if (cost > m_byteLimit || m_countLimit <= 0) return false;
        // bytes never exceeds the limit here, so the difference cannot overflow.
        while (!m_entries.isEmpty()
               && (cost > m_byteLimit - m_bytes || static_cast<qint64>(m_entries.size()) >= m_countLimit)) {
            const auto oldest = leastRecentlyUsed();
            if (keepUsedAfter && oldest->used > *keepUsedAfter) return false;
            m_bytes -= oldest->cost;
            m_entries.erase(oldest);
        }
        m_entries.insert(key, Entry{std::move(value), cost, ++m_clock});
        m_bytes += cost;
        return true;
    }

    void remove(const Key& key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end()) return;
        m_bytes -= it->cost;
        m_entries.erase(it);
    }

    void removeAll()
    {
        m_entries.clear();
        m_clock = 0;
        m_bytes = 0;
    }

private:
    // A full scan: the caches hold at most a few thousand entries.
    typename QHash<Key, Entry>::iterator leastRecentlyUsed()
    {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->used < oldest->used) oldest = it;
        }
        return oldest;
    }

    qint64 m_byteLimit;
    qint64 m_countLimit;
    QHash<Key, Entry> m_entries;
    quint64 m_clock = 0;
    qint64 m_bytes = 0;
};

} // namespace QuorvelKit
