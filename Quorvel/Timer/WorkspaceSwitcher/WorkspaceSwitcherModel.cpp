#include "Timer/WorkspaceSwitcher/WorkspaceSwitcherModel.h"

#include "Kit/ActionModel.h"
#include "Kit/FormErrors.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"
#include "Support/ShownText.h"
#include "Support/Trimming.h"
#include "Workspace/ErrorDescription.h"

#include <QSet>

#include <qcoro/qcorotask.h>

namespace Quorvel {

WorkspaceSwitcherModel::WorkspaceSwitcherModel(QObject* parent)
    : QObject(parent)
    , m_actions(new ActionRunner(this))
{
}

WorkspaceSwitcherModel::~WorkspaceSwitcherModel() = default;

void WorkspaceSwitcherModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_modelConnections.reset();
    m_model = model;
    m_modelConnections.track(m_model, &AppModel::meChanged, this, &WorkspaceSwitcherModel::changed);
    emit modelChanged();
    emit changed();
}

bool WorkspaceSwitcherModel::shown() const { return m_model && m_model->me() && m_model->currentWorkspace(); }

QString WorkspaceSwitcherModel::name() const
{
    const auto current = m_model ? m_model->currentWorkspace() : std::nullopt;
    return current ? QuorvelKit::ShownText::name(current->name) : QString();
}

QString WorkspaceSwitcherModel::accessibleName() const
{
    const auto current = m_model ? m_model->currentWorkspace() : std::nullopt;
    return tr("Workspace: ") + (current ? QuorvelKit::ShownText::isolated(current->name) : QString());
}

QVariantList WorkspaceSwitcherModel::workspaces() const
{
    QVariantList rows;
    if (!shown()) return rows;
    const QString current = m_model->currentWorkspace()->id;
    for (const auto& workspace : m_model->me()->workspaces)
        rows.append(QVariantMap{{QStringLiteral("id"), workspace.id},
                                {QStringLiteral("name"), QuorvelKit::ShownText::name(workspace.name)},
                                {QStringLiteral("current"), workspace.id == current}});
    return rows;
}

bool WorkspaceSwitcherModel::canCreate() const { return m_model && m_model->canCreateWorkspaces(); }

void WorkspaceSwitcherModel::setCreating(bool creating)
{
    QuorvelKit::assign(this, m_creating, creating, &WorkspaceSwitcherModel::creatingChanged);
}

void WorkspaceSwitcherModel::setFailure(QString failure)
{
    QuorvelKit::assign(this, m_failure, std::move(failure), &WorkspaceSwitcherModel::failureChanged);
}

void WorkspaceSwitcherModel::choose(const QString& workspaceId)
{
    if (!m_model) return;
    m_actions->run(
        [self = QPointer<WorkspaceSwitcherModel>(this), model = m_model, id = workspaceId]() -> QCoro::Task<void> {
            if (model) co_await model->switchWorkspace(id);
            if (self) emit self->switchEnded();
        },
        [this](std::exception_ptr failure) {
            setFailure(QuorvelKit::errorDescription(failure));
            emit switchEnded();
        });
}

NewWorkspaceForm::NewWorkspaceForm(QObject* parent)
    : QObject(parent)
    , m_actions(new ActionRunner(this))
{
    connect(m_actions, &ActionRunner::busyChanged, this, [this] {
        emit pendingChanged();
        if (!m_actions->busy()) emit createEnded();
    });
}

bool NewWorkspaceForm::pending() const { return m_actions->busy(); }

NewWorkspaceForm::~NewWorkspaceForm() = default;

void NewWorkspaceForm::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_model = model;
    emit modelChanged();
}

void NewWorkspaceForm::setName(QString name) { QuorvelKit::assign(this, m_name, std::move(name), &NewWorkspaceForm::nameChanged); }
void NewWorkspaceForm::setError(QString error) { QuorvelKit::assign(this, m_error, std::move(error), &NewWorkspaceForm::errorChanged); }

void NewWorkspaceForm::create()
{
    if (!m_model || pending()) return;
    const QString name = QuorvelKit::trimmingWhitespaceAndNewlines(m_name);
    if (name.isEmpty()) {
        setError(tr("Enter a name."));
        return;
    }
    m_actions->run(
        [self = QPointer<NewWorkspaceForm>(this), model = m_model, name]() -> QCoro::Task<void> {
            if (model) co_await model->createWorkspace(name);
            if (self) emit self->created();
        },
        [this](std::exception_ptr failure) {
            const FormErrors errors = FormErrors::fromError(failure, {QStringLiteral("name")});
            const auto field = errors.fields.find(QStringLiteral("name"));
            setError(field != errors.fields.end() ? field->second : QuorvelKit::errorDescription(failure));
        });
}

AppModel* WorkspaceSwitcherModel::model() const { return m_model; }
AppModel* NewWorkspaceForm::model() const { return m_model; }

} // namespace Quorvel

#include "moc_WorkspaceSwitcherModel.cpp"
