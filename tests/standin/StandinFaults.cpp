/*
 * Keeps one rule per method and encoded path, a later inject() replacing the earlier, and take()
 * looks for such a rule before it asks the chooser.
 */
#include "standin/StandinFaults.h"

namespace QuorvelStandin {

namespace {

QByteArray routeKey(const QByteArray& method, const QByteArray& path) { return method + ' ' + path; }

} // namespace

void StandinFaults::inject(const QByteArray& method, const QByteArray& path, Fault fault, int times)
{
    if (times == 0) return;
    m_rules.insert(routeKey(method, path), Rule{std::move(fault), times});
}

void StandinFaults::clear(const QByteArray& method, const QByteArray& path)
{
    m_rules.remove(routeKey(method, path));
}

void StandinFaults::clearAll()
{
    m_rules.clear();
    m_chooser = nullptr;
}

std::optional<StandinFaults::Fault> StandinFaults::take(const RecordedRequest& request)
{
    const auto found = m_rules.find(routeKey(request.method, request.path));
    if (found != m_rules.end()) {
        Fault fault = found->fault;
        // The fault is copied first because erase() destroys the rule. With `times` 2 the first
        // request leaves 1 and the second erases the rule; -1 is not counted down.
        if (found->remaining > 0 && --found->remaining == 0) m_rules.erase(found);
        return fault;
    }
    if (m_chooser) return m_chooser(request);
    return std::nullopt;
}

} // namespace QuorvelStandin
