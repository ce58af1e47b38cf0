#include "App/MainView/MainViewModel.h"

#include "AppActivation.h"
#include "Calendar/CalendarState.h"
#include "Kit/ActionModel.h"
#include "Reports/ReportsState.h"
#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "Services/ProposalInbox/ProposalInbox.h"
#include "Services/SplitAdvisor/SplitAdvisor.h"
#include "Support/Assign.h"
#include "Support/Performance.h"
#include "Support/PerformanceNames.h"
#include "Workspace/Tracker.h"

#include <QMetaEnum>
#include <QQmlEngine>
#include <QTimer>

#include <qcoro/qcorotask.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Quorvel {

namespace {

// Once the event loop is back, gives the system the heap freed by what has
// just gone (the allocator keeps it otherwise): 0.2-5 ms each time, about
// 20 MB after a visit to every section.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
}

template <typename E>
QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

} // namespace

MainViewModel::MainViewModel(QObject* parent)
    : QObject(parent)
{
    m_ownActivation = new QuorvelPlatform::QtAppActivation(this);
    setActivation(m_ownActivation);
}

MainViewModel::~MainViewModel() = default;

void MainViewModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &AppModel::editingChanged, this, &MainViewModel::update);
        connect(m_model, &AppModel::sectionChanged, this, &MainViewModel::update);
        connect(m_model, &AppModel::meChanged, this, &MainViewModel::update);
        connect(m_model, &AppModel::trackerChanged, this, [this] {
            followTracker();
            followRunning(false);
            update();
            emit trackerChanged();
        });
    }
    followTracker();
    followRunning(!m_followed);
    update();
    emit modelChanged();
    emit trackerChanged();
}

void MainViewModel::setDesktop(Desktop* desktop)
{
    if (m_desktop == desktop) return;
    if (m_desktop) {
        disconnect(m_desktop, nullptr, this, nullptr);
        if (m_desktop->splits()) disconnect(m_desktop->splits(), nullptr, this, nullptr);
        if (m_desktop->proposals()) disconnect(m_desktop->proposals(), nullptr, this, nullptr);
    }
    m_desktop = desktop;
    if (m_desktop) {
        connect(m_desktop, &Desktop::reviewingChanged, this, &MainViewModel::update);
        connect(m_desktop, &Desktop::onboardingChanged, this, &MainViewModel::update);
        connect(m_desktop->splits(), &SplitAdvisor::offerChanged, this, &MainViewModel::update);
        connect(m_desktop->splits(), &SplitAdvisor::driftOfferChanged, this, &MainViewModel::update);
        if (m_desktop->proposals())
            connect(m_desktop->proposals(), &ProposalInbox::reviewingChanged, this, &MainViewModel::update);
    }
    update();
    emit desktopChanged();
}

void MainViewModel::setActivation(QuorvelPlatform::AppActivation* activation)
{
    disconnect(m_activationConnection);
    m_activation = activation;
    if (m_activation)
        m_activationConnection = connect(m_activation, &QuorvelPlatform::AppActivation::activated, this,
                                         &MainViewModel::activated);
}

QString MainViewModel::sheetName() const { return enumName(m_sheet); }
QString MainViewModel::offerCardName() const { return enumName(m_offerCard); }
bool MainViewModel::hasTracker() const { return m_model && m_model->tracker(); }

QVariantList MainViewModel::sidebarRows()
{
    QVariantList rows;
    for (const AppSection::Group& group : AppSection::groups()) {
        rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("heading")},
                                {QStringLiteral("title"), group.heading},
                                {QStringLiteral("symbol"), QString()}});
        for (const AppSection& section : group.sections)
            rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("section")},
                                    {QStringLiteral("title"), section.title()},
                                    {QStringLiteral("symbol"), section.symbol()},
                                    {QStringLiteral("rawValue"), section.rawValue()}});
    }
    return rows;
}

QString MainViewModel::sectionName() const { return m_model ? m_model->section().rawValue() : QString(); }

bool MainViewModel::showsSidebarTimer() const { return m_model && m_model->section() != AppSection::timer; }

void MainViewModel::selectSection(const QString& rawValue)
{
    if (!m_model) return;
    if (const auto section = AppSection::fromRawValue(rawValue)) m_model->setSection(*section);
}

MainViewModel::Sheet MainViewModel::sheetFor(bool editing, bool reviewingProposals, bool dayReview, bool onboarding)
{
    if (editing) return Sheet::editor;
    if (reviewingProposals) return Sheet::proposals;
    // The day review is the window's content, not a sheet; the onboarding
    // waits for it as for the editor.
    if (onboarding && !dayReview) return Sheet::onboarding;
    return Sheet::none;
}

MainViewModel::OfferCard MainViewModel::offerCardFor(bool tracker, bool editing, bool splitOffer, bool driftOffer)
{
    if (!tracker || editing) return OfferCard::none;
    if (splitOffer) return OfferCard::split;
    if (driftOffer) return OfferCard::drift;
    return OfferCard::none;
}

void MainViewModel::setSubtitle(const QString& subtitle)
{
    if (subtitle == m_subtitle) return;
    m_subtitle = subtitle;
    emit subtitleChanged();
}

void MainViewModel::update()
{
    const bool editing = m_model && m_model->isEditing();
    const bool proposals = m_desktop && m_desktop->proposals() && m_desktop->proposals()->reviewing();
    const bool dayReview = m_desktop && m_desktop->isReviewing();
    const bool onboarding = m_desktop && m_desktop->onboarding();
    QuorvelKit::assign(this, m_sheet, sheetFor(editing, proposals, dayReview, onboarding), &MainViewModel::sheetChanged);
    QuorvelKit::assign(this, m_reviewing, dayReview, &MainViewModel::reviewingChanged);

    const bool split = m_desktop && m_desktop->splits()->hasOffer();
    const bool drift = m_desktop && m_desktop->splits()->hasDriftOffer();
    QuorvelKit::assign(this, m_offerCard, offerCardFor(hasTracker(), editing, split, drift),
                       &MainViewModel::offerCardChanged);

    const QString title = m_model ? m_model->section().title() : QString();
    QuorvelKit::assign(this, m_title, title, &MainViewModel::titleChanged);

    const auto workspace = m_model ? m_model->currentWorkspace() : std::nullopt;
    const QString id = workspace ? workspace->id : QString();
    const QString name = workspace ? workspace->name : QString();
    QuorvelKit::assign(this, m_workspaceId, id, &MainViewModel::workspaceIdChanged);
    QuorvelKit::assign(this, m_workspaceName, name, &MainViewModel::workspaceChanged);
}

void MainViewModel::followTracker()
{
    disconnect(m_trackerConnection);
    if (m_model && m_model->tracker())
        m_trackerConnection = connect(m_model->tracker(), &QuorvelKit::Tracker::visibleChanged, this,
                                      [this] { followRunning(false); });
}

std::optional<QString> MainViewModel::runningId(const AppModel& model)
{
    if (const QuorvelKit::Tracker* tracker = model.tracker())
        if (const auto running = tracker->running()) return running->id;
    return std::nullopt;
}

void MainViewModel::followRunning(bool firstShow)
{
    if (!m_model) return;
    const std::optional<QString> running = runningId(*m_model);
    const bool first = firstShow || !m_followed;
    m_followed = true;
    if (running == m_running) return;
    m_running = running;
    emit runningEntryIdChanged();
    if (!first && m_desktop) m_desktop->followRunningEntry();
}

void MainViewModel::activated()
{
    if (!m_model) return;
    // Started and not awaited: the refresh runs on its own.
    runInBackground("Refreshing on activation", [model = m_model]() -> QCoro::Task<void> {
        if (model) co_await model->refreshIfStale();
    });
}

void MainViewModel::closeSheet()
{
    switch (m_sheet) {
    case Sheet::none: break;
    case Sheet::editor:
        if (m_model) m_model->setEditing(std::nullopt);
        break;
    case Sheet::proposals:
        if (m_desktop && m_desktop->proposals()) m_desktop->proposals()->finishReview();
        break;
    case Sheet::onboarding:
        if (m_desktop) m_desktop->setOnboarding(false);
        break;
    }
}

CalendarState* MainViewModel::calendarState() const
{
    if (!m_model || !m_model->tracker()) return nullptr;
    // Kept by the app model: QML must not take it over.
    CalendarState* state = Quorvel::calendarState(*m_model, *m_model->tracker()).get();
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

ReportsState* MainViewModel::reportsState() const
{
    if (!m_model || !m_model->tracker()) return nullptr;
    ReportsState* state = Quorvel::reportsState(*m_model, *m_model->tracker()).get();
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

QString MainViewModel::sectionScreen(const QString& rawValue)
{
    const std::optional<AppSection> section = AppSection::fromRawValue(rawValue);
    return section ? section->view() : QString();
}

QVariantMap MainViewModel::sectionProperties(const QString& rawValue) const
{
    QVariantMap properties{
        {QStringLiteral("tracker"), QVariant::fromValue(static_cast<QObject*>(m_model ? m_model->tracker() : nullptr))}};
    const std::optional<AppSection> section = AppSection::fromRawValue(rawValue);
    if (!section) return properties;
    for (const QString& name : section->parameters()) {
        if (name == u"workspaceName")
            properties.insert(name, m_workspaceName);
        else if (name == u"calendarState")
            properties.insert(name, QVariant::fromValue(static_cast<QObject*>(calendarState())));
        else if (name == u"reportsState")
            properties.insert(name, QVariant::fromValue(static_cast<QObject*>(reportsState())));
    }
    return properties;
}

void MainViewModel::sectionDrawn(const QString& rawValue) const
{
    QuorvelKit::Performance::event(QuorvelKit::PerformanceNames::sectionDrawn, rawValue);
    // The screen this one replaced has gone.
    releaseFreedMemory();
}

AppModel* MainViewModel::model() const { return m_model; }
Desktop* MainViewModel::desktop() const { return m_desktop; }

} // namespace Quorvel

#include "moc_MainViewModel.cpp"
