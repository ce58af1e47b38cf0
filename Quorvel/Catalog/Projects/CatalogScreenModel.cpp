/*
 * Turns two separately set inputs, the app and the tracker, into one context that the rest of the
 * class reads. A setter that sees a new value rebuilds the whole context, runs the subclass hook
 * and only then signals, so listeners read a model whose hook has already run. The notice helpers
 * are static and take a context, so a task can report through its own copy after the screen is
 * gone.
 */
#include "Catalog/Projects/CatalogScreenModel.h"

#include "Connection/normalizeError.h"
#include "Records/WorkspaceSummary.h"
#include "Services/AppModel/AppModel.h"
#include "Workspace/ErrorDescription.h"
#include "Workspace/Tracker.h"

namespace Quorvel {

QVariantMap MenuItem::variant() const
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("action"), action},
            {QStringLiteral("destructive"), destructive},
            {QStringLiteral("separator"), separator}};
}

CatalogScreenContext CatalogScreenContext::fromApp(AppModel* app, QuorvelKit::Tracker* tracker)
{
    if (!app || !tracker) return {};
    // The returned function can be called after the app model is gone, so it holds a weak pointer
    // and then gives an empty URL.
    QPointer<AppModel> weak(app);
    return {tracker, app->client(), app->notices(), [weak](const QString& path) {
                return weak ? weak->webURL(path) : QUrl();
            }};
}

CatalogScreenModel::CatalogScreenModel(QObject* parent) : QObject(parent) {}

CatalogScreenModel::~CatalogScreenModel() = default;

AppModel* CatalogScreenModel::app() const { return m_app; }

void CatalogScreenModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    rebuildFromApp();
}

void CatalogScreenModel::setTracker(QuorvelKit::Tracker* tracker)
{
    // Compared with the input, not with tracker(): while no app is set, the context is empty and
    // tracker() is null even though a tracker was given.
    if (m_trackerInput == tracker) return;
    m_trackerInput = tracker;
    rebuildFromApp();
}

void CatalogScreenModel::rebuildFromApp()
{
    setContext(CatalogScreenContext::fromApp(m_app, m_trackerInput));
}

void CatalogScreenModel::setContext(CatalogScreenContext context)
{
    m_context = std::move(context);
    contextDidChange();
    emit contextChanged();
}

QuorvelKit::Tracker* CatalogScreenModel::tracker() const { return m_context.tracker; }

QString CatalogScreenModel::workspaceId() const
{
    return m_context.tracker ? m_context.tracker->workspace().id : QString();
}

bool CatalogScreenModel::isAdmin() const
{
    // Without a context tracker the answer is false, so admin rights stay off until both inputs
    // are set.
    return m_context.tracker && m_context.tracker->workspace().role == QuorvelAPI::WorkspaceRole::admin;
}

QVariantList CatalogScreenModel::variantList(const std::vector<MenuItem>& items)
{
    QVariantList list;
    for (const MenuItem& item : items) list.append(item.variant());
    return list;
}

void CatalogScreenModel::showNotice(const CatalogScreenContext& context, const QString& text, Notice::Kind kind)
{
    if (context.notices) context.notices->show(text, kind);
}

void CatalogScreenModel::runAction(ActionRunner::Action start, QString fallback)
{
    m_actions->run(std::move(start), m_context.notices, std::move(fallback));
}

void CatalogScreenModel::failureNotice(const CatalogScreenContext& context, std::exception_ptr error,
                                     const QString& fallback)
{
    const QString description = QuorvelKit::errorDescription(QuorvelKit::normalizeError(error));
    showNotice(context, description.isEmpty() ? fallback : description, Notice::Kind::error);
}

} // namespace Quorvel

#include "moc_CatalogScreenModel.cpp"
