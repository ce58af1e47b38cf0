#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace QuorvelKit {
class UserDefaults;
}

namespace Quorvel {

// The desktop-only settings of this computer: observed flags, each assignment
// written through to the user defaults at once under its own key, so the
// store always mirrors the object. Main thread only.
class DesktopSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes its one desktop settings.")
    Q_PROPERTY(bool betaFeatures READ betaFeatures WRITE setBetaFeatures NOTIFY betaFeaturesChanged)
    Q_PROPERTY(bool useAgentLogs READ useAgentLogs WRITE setUseAgentLogs NOTIFY useAgentLogsChanged)
    Q_PROPERTY(bool showAgentActivity READ showAgentActivity WRITE setShowAgentActivity NOTIFY showAgentActivityChanged)
    Q_PROPERTY(bool showMenuBarTimer READ showMenuBarTimer WRITE setShowMenuBarTimer NOTIFY showMenuBarTimerChanged)

public:
    // Reads the store; never fails. `clearActivityCache` drops what is cached
    // about agent activity.
    DesktopSettings(std::shared_ptr<QuorvelKit::UserDefaults> defaults, std::function<void()> clearActivityCache,
                    QObject* parent = nullptr);
    ~DesktopSettings() override;

    bool betaFeatures() const { return m_betaFeatures; }
    bool useAgentLogs() const { return m_useAgentLogs; }
    bool showAgentActivity() const { return m_showAgentActivity; }
    bool showMenuBarTimer() const { return m_showMenuBarTimer; }

    // Each stores the value (observers hear only of a change) and writes it
    // under its key on every assignment.
    void setBetaFeatures(bool on);
    void setUseAgentLogs(bool on);
    void setShowAgentActivity(bool on);
    void setShowMenuBarTimer(bool on);

signals:
    void betaFeaturesChanged();
    void useAgentLogsChanged();
    void showAgentActivityChanged();
    void showMenuBarTimerChanged();

private:
    std::shared_ptr<QuorvelKit::UserDefaults> m_defaults;
    std::function<void()> m_clearActivityCache;
    bool m_betaFeatures = false;
    bool m_useAgentLogs = false;
    bool m_showAgentActivity = false;
    bool m_showMenuBarTimer = true;
};

} // namespace Quorvel
