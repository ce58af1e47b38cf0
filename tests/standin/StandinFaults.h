#pragma once

#include "standin/StandinServer.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <optional>

namespace QuorvelStandin {

// Faults that tests inject per route (method and encoded path, without
// query), ahead of scripted and stateful answers. A rule holds for a number
// of requests or, by default, until it is cleared; a chooser may decide for
// every request that no rule covers (seeded random faults).
class StandinFaults {
public:
    struct Fault {
        enum class Kind {
            status,          // answer `answer` without applying the request
            drop,            // close the connection before applying
            applyThenClose,  // apply the request, then close without answering
            hold,            // keep the request unanswered until released
            holdAnswer,      // apply the request at once, keep its answer until released
        };
        Kind kind = Kind::status;
        Answer answer;

        static Fault status(Answer answer) { return {Kind::status, std::move(answer)}; }
        static Fault drop() { return {Kind::drop, {}}; }
        static Fault applyThenClose() { return {Kind::applyThenClose, {}}; }
        static Fault hold() { return {Kind::hold, {}}; }
        static Fault holdAnswer() { return {Kind::holdAnswer, {}}; }
    };
    using Chooser = std::function<std::optional<Fault>(const RecordedRequest&)>;

    // `times` of -1: until cleared.
    void inject(const QByteArray& method, const QByteArray& path, Fault fault, int times = -1);
    void failWith(const QByteArray& method, const QByteArray& path, Answer answer, int times = -1)
    {
        inject(method, path, Fault::status(std::move(answer)), times);
    }
    void drop(const QByteArray& method, const QByteArray& path, int times = -1)
    {
        inject(method, path, Fault::drop(), times);
    }
    void applyThenClose(const QByteArray& method, const QByteArray& path, int times = -1)
    {
        inject(method, path, Fault::applyThenClose(), times);
    }
    void hold(const QByteArray& method, const QByteArray& path) { inject(method, path, Fault::hold()); }
    // The answer reflects the state when the request came, as an answer
    // delayed on the way back would.
    void holdAnswer(const QByteArray& method, const QByteArray& path) { inject(method, path, Fault::holdAnswer()); }
    // Ends the route's rule; held requests are then handled as usual
    // (StandinServer::release).
    void clear(const QByteArray& method, const QByteArray& path);
    void clearAll();
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    // The fault for a request, counting it against its rule.
    std::optional<Fault> take(const RecordedRequest& request);

private:
    struct Rule {
        Fault fault;
        int remaining = -1;
    };
    QHash<QByteArray, Rule> m_rules;
    Chooser m_chooser;
};

} // namespace QuorvelStandin
