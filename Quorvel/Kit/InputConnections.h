#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

namespace Quorvel {

// The connections a model holds to one of its inputs (the tracker, the app
// model, the desktop controller, an editor). When the input changes the model
// calls `reset()`, which drops every connection made before, then `track`s
// the new input's signals; a model holds one per input it follows. Every
// connection names a context object (usually the model), so nothing runs
// once that is gone. Dropped when destroyed too.
class InputConnections {
public:
    InputConnections() = default;
    InputConnections(const InputConnections&) = delete;
    InputConnections& operator=(const InputConnections&) = delete;
    ~InputConnections() { reset(); }

    // Connects `signal` of `sender` to `slot` in `context` and holds the
    // connection until the next reset. A null sender connects nothing.
    template <typename Sender, typename Signal, typename Context, typename Slot>
    void track(const Sender* sender, Signal signal, const Context* context, Slot&& slot,
               Qt::ConnectionType type = Qt::AutoConnection)
    {
        if (!sender) return;
        m_connections.append(QObject::connect(sender, signal, context, std::forward<Slot>(slot), type));
    }

    template <typename Sender, typename Signal, typename Context, typename Slot>
    void track(const QPointer<Sender>& sender, Signal signal, const Context* context, Slot&& slot,
               Qt::ConnectionType type = Qt::AutoConnection)
    {
        track(sender.data(), signal, context, std::forward<Slot>(slot), type);
    }

    // Holds a connection made elsewhere until the next reset.
    void add(QMetaObject::Connection connection) { m_connections.append(std::move(connection)); }

    // Drops every connection held.
    void reset()
    {
        for (const auto& connection : std::as_const(m_connections)) QObject::disconnect(connection);
        m_connections.clear();
    }

    bool isEmpty() const { return m_connections.isEmpty(); }

private:
    QList<QMetaObject::Connection> m_connections;
};

} // namespace Quorvel
