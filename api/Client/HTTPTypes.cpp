/*
 * Keeps header fields in one ordered list that every lookup and edit scans from the front. One
 * shared name comparison decides the matches for reading, replacing and removing alike, while
 * appending compares nothing and so may add a second field of the same name.
 */
#include "Client/HTTPTypes.h"

namespace QuorvelAPI {

namespace {
bool sameName(const QByteArray& a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

std::optional<QByteArray> HeaderFields::value(QByteArrayView name) const
{
    for (const auto& [n, v] : m_fields)
        if (sameName(n, name)) return v;
    return std::nullopt;
}

QList<QByteArray> HeaderFields::values(QByteArrayView name) const
{
    QList<QByteArray> result;
    for (const auto& [n, v] : m_fields)
        if (sameName(n, name)) result.append(v);
    return result;
}

void HeaderFields::append(QByteArray name, QByteArray value)
{
    m_fields.append({std::move(name), std::move(value)});
}

void HeaderFields::set(QByteArray name, QByteArray value)
{
    qsizetype first = -1;
    // After a removal i stays put, because the next field has moved into its place. Only fields
    // behind `first` are removed, so that index stays right.
    for (qsizetype i = 0; i < m_fields.size();) {
        if (sameName(m_fields[i].first, name)) {
            if (first < 0) {
                first = i;
                ++i;
            } else {
                m_fields.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (first >= 0)
        m_fields[first] = {std::move(name), std::move(value)};
    else
        m_fields.append({std::move(name), std::move(value)});
}

void HeaderFields::remove(QByteArrayView name)
{
    m_fields.removeIf([&](const Field& f) { return sameName(f.first, name); });
}

} // namespace QuorvelAPI
