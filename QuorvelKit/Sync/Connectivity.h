#pragma once

#include <QObject>

#include <memory>

namespace QuorvelKit {

// Where network reports come from. A source emits `reported` on any thread,
// once it has been started, each time it learns whether a usable network
// path exists; when it cannot tell, it says nothing.
class ReachabilitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ReachabilitySource() override;

    virtual void start() = 0;

signals:
    void reported(bool online);
};

// Whether the computer has a usable network path; `isOnlineChanged(true)`
// tells of its return. Starts optimistic: online until a report says
// otherwise.
class Connectivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
public:
    // Reports reach this object on its thread, in order; a report that
    // arrives after the object is gone does nothing.
    explicit Connectivity(std::shared_ptr<ReachabilitySource> source, QObject* parent = nullptr);
    ~Connectivity() override;

    bool isOnline() const { return m_isOnline; }

    // Applies one report.
    void update(bool online);

signals:
    void isOnlineChanged(bool isOnline);

private:
    std::shared_ptr<ReachabilitySource> m_source;
    bool m_isOnline = true;
};

} // namespace QuorvelKit
