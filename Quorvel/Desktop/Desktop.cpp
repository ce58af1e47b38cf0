#include "Desktop/Desktop.h"

#include "AppModel/AppModel.h"
#include "DesktopSettings/DesktopSettings.h"
#include "Notices/Notices.h"
#include "ProposalInbox/ProposalInbox.h"
#include "ProposalInbox/ProposalInboxAppModel.h"
#include "SplitAdvisor/SplitAdvisor.h"
#include "Support/Assign.h"
#include "Workspace/Tracker.h"

#include <QGuiApplication>
#include <QWindow>

namespace Quorvel {

// The app model as the proposals inbox reads it; each opening of an account
// gets a serial of its own.
class Desktop::InboxAppModel final : public ProposalInboxAppModel, public ProposalInboxAppModel::ErrorNotices {
public:
    explicit InboxAppModel(AppModel& model)
        : m_model(model)
    {
        followAccount();
        m_connection = QObject::connect(&model, &AppModel::accountChanged, &model, [this] { followAccount(); });
    }
    ~InboxAppModel() override { QObject::disconnect(m_connection); }

    std::optional<AccountSerial> account() const override { return m_serial; }
    QuorvelKit::Tracker* tracker() const override { return m_model.tracker(); }
    std::shared_ptr<QuorvelKit::QuorvelClient> client() const override { return m_model.client(); }
    qint64 agentProposalsRevision() const override { return m_model.agentProposalsRevision(); }
    ProposalInboxAppModel::ErrorNotices& notices() const override { return const_cast<InboxAppModel&>(*this); }
    void showError(const QString& text) override { m_model.notices()->show(text, Notice::Kind::error); }

private:
    void followAccount()
    {
        if (!m_model.hasAccount())
            m_serial.reset();
        else if (m_model.account() != m_account || !m_serial)
            m_serial = ++m_openings;
        m_account = m_model.account();
    }

    AppModel& m_model;
    QMetaObject::Connection m_connection;
    const Account* m_account = nullptr;
    std::optional<AccountSerial> m_serial;
    AccountSerial m_openings = 0;
};

Desktop::Desktop(AppModel& model, DesktopSettings& settings, bool live, QObject* parent)
    : QObject(parent)
    , m_model(&model)
    , m_settings(&settings)
    , m_live(live)
    , m_splits(std::make_unique<SplitAdvisor>())
    , m_inboxModel(std::make_unique<InboxAppModel>(model))
    , m_proposals(std::make_unique<ProposalInbox>(*m_inboxModel))
{
    connect(m_settings, &DesktopSettings::betaFeaturesChanged, this, &Desktop::betaFeaturesOnChanged);
}

Desktop::~Desktop() = default;

void Desktop::setReviewing(std::optional<ReviewScope> scope)
{
    QuorvelKit::assign(this, m_reviewing, std::move(scope), &Desktop::reviewingChanged);
}

void Desktop::setOnboarding(bool wanted)
{
    QuorvelKit::assign(this, m_onboarding, wanted, &Desktop::onboardingChanged);
}

void Desktop::followRunningEntry()
{
    std::optional<QString> running;
    if (const QuorvelKit::Tracker* tracker = m_model->tracker())
        if (const auto entry = tracker->running()) running = entry->id;
    m_lastRunning = running;
    emit runningEntryFollowed(running.value_or(QString()));
}

void Desktop::showMainWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->objectName().startsWith(QLatin1String("main"))) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
    if (m_openMainWindow) m_openMainWindow();
}

bool Desktop::betaFeaturesOn() const { return m_settings->betaFeatures(); }

void Desktop::toggleAgentActivity()
{
    if (betaFeaturesOn() && m_settings->showAgentActivity() && m_settings->useAgentLogs()) {
        m_settings->setShowAgentActivity(false);
        return;
    }
    m_settings->setShowAgentActivity(true);
    m_settings->setUseAgentLogs(true);
}

std::vector<ReviewItem> Desktop::reviewItems(const std::vector<QuorvelKit::DayKey>&, const QuorvelKit::Tracker&) const
{
    return {};
}

} // namespace Quorvel
