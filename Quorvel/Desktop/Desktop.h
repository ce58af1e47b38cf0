#pragma once

#include "DayReview/ReviewItem.h"
#include "DayReview/ReviewScope.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

Q_MOC_INCLUDE("DesktopSettings/DesktopSettings.h")
Q_MOC_INCLUDE("ProposalInbox/ProposalInbox.h")
Q_MOC_INCLUDE("SplitAdvisor/SplitAdvisor.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class AppModel;
class DesktopSettings;
class ProposalInbox;
class SplitAdvisor;

// The desktop controller: one per app, handed to the windows beside the app
// model. It holds the split advisor, the proposals inbox, the day review
// and the agent-logs onboarding the main window presents, and is told when
// the running entry changes. Main thread only.
//
// With `live` it would start the desktop's background work (log watching,
// notifications, hot keys, its loop); none of that exists yet, so a live
// controller starts nothing either.
class Desktop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app makes its one desktop controller.")
    Q_PROPERTY(Quorvel::DesktopSettings* settings READ settings CONSTANT)
    Q_PROPERTY(Quorvel::SplitAdvisor* splits READ splits CONSTANT)
    Q_PROPERTY(Quorvel::ProposalInbox* proposals READ proposals CONSTANT)
    Q_PROPERTY(bool isReviewing READ isReviewing NOTIFY reviewingChanged)
    Q_PROPERTY(bool onboarding READ onboarding WRITE setOnboarding NOTIFY onboardingChanged)
    Q_PROPERTY(bool betaFeaturesOn READ betaFeaturesOn NOTIFY betaFeaturesOnChanged)

public:
    Desktop(AppModel& model, DesktopSettings& settings, bool live, QObject* parent = nullptr);
    ~Desktop() override;

    DesktopSettings* settings() const { return m_settings; }
    SplitAdvisor* splits() const { return m_splits.get(); }
    ProposalInbox* proposals() const { return m_proposals.get(); }
    bool isLive() const { return m_live; }

    // The scope of an open day review, or none. Setting none also forgets
    // the outcomes recorded during the review.
    const std::optional<ReviewScope>& reviewing() const { return m_reviewing; }
    void setReviewing(std::optional<ReviewScope> scope);
    bool isReviewing() const { return m_reviewing.has_value(); }
    // True while the agent-logs onboarding is wanted.
    bool onboarding() const { return m_onboarding; }
    void setOnboarding(bool wanted);

    // Compares the running entry with the last one it saw and records the
    // change; `runningEntryFollowed` tells of every call.
    Q_INVOKABLE void followRunningEntry();

    // Opens the main window; set by the window's root view, empty until then.
    void setOpenMainWindow(std::function<void()> open) { m_openMainWindow = std::move(open); }
    const std::function<void()>& openMainWindow() const { return m_openMainWindow; }
    // Brings the first visible window whose object name begins with "main"
    // forward; with none visible it runs `openMainWindow`.
    Q_INVOKABLE void showMainWindow();

    // The day review's items on the days, in order, leaving out the spans of
    // waiting agent proposals; none yet.
    std::vector<ReviewItem> reviewItems(const std::vector<QuorvelKit::DayKey>& days,
                                        const QuorvelKit::Tracker& tracker) const;

    // True exactly when the desktop setting `betaFeatures` is on.
    bool betaFeaturesOn() const;
    // With beta features, agent activity shown and agent logs used: hides
    // agent activity; otherwise shows it and turns agent logs on.
    Q_INVOKABLE void toggleAgentActivity();

signals:
    void reviewingChanged();
    void onboardingChanged();
    void betaFeaturesOnChanged();
    // The running entry's id as the last call of followRunningEntry saw it
    // ("" when nothing runs).
    void runningEntryFollowed(const QString& runningId);

private:
    class InboxAppModel;

    AppModel* m_model;
    DesktopSettings* m_settings;
    bool m_live;
    std::unique_ptr<SplitAdvisor> m_splits;
    std::unique_ptr<InboxAppModel> m_inboxModel;
    std::unique_ptr<ProposalInbox> m_proposals;
    std::optional<ReviewScope> m_reviewing;
    bool m_onboarding = false;
    std::optional<QString> m_lastRunning;
    std::function<void()> m_openMainWindow;
};

} // namespace Quorvel
