#pragma once

#include "Support/UnicodeText.h"

#include <QString>

#include <initializer_list>
#include <unordered_set>

namespace QuorvelKit {

// An unordered set of texts under the Unicode text rules: canonically
// equivalent texts are one member. Members keep the code points they were
// inserted with. Equality is set equality under the same rule, and the hash
// does not depend on the order of the members.
class TextSet {
public:
    using Storage = std::unordered_set<QString, UnicodeTextHash, UnicodeTextEqual>;
    using const_iterator = Storage::const_iterator;

    TextSet() = default;
    TextSet(std::initializer_list<QString> members) : m_members(members) {}
    template <typename It>
    TextSet(It first, It last) : m_members(first, last) {}

    bool insert(const QString& s) { return m_members.insert(s).second; }
    void insert(const TextSet& other) { m_members.insert(other.m_members.begin(), other.m_members.end()); }
    bool remove(const QString& s) { return m_members.erase(s) > 0; }
    bool contains(const QString& s) const { return m_members.find(s) != m_members.end(); }
    qsizetype size() const { return static_cast<qsizetype>(m_members.size()); }
    bool isEmpty() const { return m_members.empty(); }
    void clear() { m_members.clear(); }

    const_iterator begin() const { return m_members.begin(); }
    const_iterator end() const { return m_members.end(); }

    friend bool operator==(const TextSet& a, const TextSet& b)
    {
        if (a.m_members.size() != b.m_members.size()) return false;
        for (const QString& s : a.m_members) {
            if (!b.contains(s)) return false;
        }
        return true;
    }

    friend size_t qHash(const TextSet& set, size_t seed = 0)
    {
        size_t sum = 0;
        for (const QString& s : set.m_members) sum += UnicodeText::hash(s);
        return qHashMulti(seed, sum, set.m_members.size());
    }

private:
    Storage m_members;
};

} // namespace QuorvelKit
