#include "Timer/WorkspaceSwitcher/WorkspaceSwitcherModel.h"

#include "Kit/FormErrors.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"
#include "Workspace/ErrorDescription.h"

#include <QSet>

#include <qcoro/qcorotask.h>

namespace Quorvel {

WorkspaceSwitcherModel::WorkspaceSwitcherModel(QObject* parent)
    : QObject(parent)
{
}

WorkspaceSwitcherModel::~WorkspaceSwitcherModel() = default;

void WorkspaceSwitcherModel::setModel(AppModel* model)
{
    if (m_model == model) return;
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) connect(m_model, &AppModel::meChanged, this, &WorkspaceSwitcherModel::changed);
    emit modelChanged();
    emit changed();
}

bool WorkspaceSwitcherModel::shown() const { return m_model && m_model->me() && m_model->currentWorkspace(); }

QString WorkspaceSwitcherModel::name() const
{
    const auto current = m_model ? m_model->currentWorkspace() : std::nullopt;
    return current ? current->name : QString();
}

QString WorkspaceSwitcherModel::accessibleName() const { return tr("Workspace: ") + name(); }

QVariantList WorkspaceSwitcherModel::workspaces() const
{
    QVariantList rows;
    if (!shown()) return rows;
    const QString current = m_model->currentWorkspace()->id;
    for (const auto& workspace : m_model->me()->workspaces)
        rows.append(QVariantMap{{QStringLiteral("id"), workspace.id},
                                {QStringLiteral("name"), workspace.name},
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
    [](QPointer<WorkspaceSwitcherModel> self, QPointer<AppModel> model, QString id) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await model->switchWorkspace(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) self->setFailure(QuorvelKit::errorDescription(failure));
        emit self->switchEnded();
    }(this, m_model, workspaceId);
}

NewWorkspaceForm::NewWorkspaceForm(QObject* parent)
    : QObject(parent)
{
}

NewWorkspaceForm::~NewWorkspaceForm() = default;

void NewWorkspaceForm::setModel(AppModel* model)
{
    if (m_model == model) return;
    m_model = model;
    emit modelChanged();
}

void NewWorkspaceForm::setName(QString name) { QuorvelKit::assign(this, m_name, std::move(name), &NewWorkspaceForm::nameChanged); }
void NewWorkspaceForm::setError(QString error) { QuorvelKit::assign(this, m_error, std::move(error), &NewWorkspaceForm::errorChanged); }
void NewWorkspaceForm::setPending(bool pending) { QuorvelKit::assign(this, m_pending, pending, &NewWorkspaceForm::pendingChanged); }

void NewWorkspaceForm::create()
{
    if (!m_model || m_pending) return;
    const QString name = QuorvelKit::trimmingWhitespaceAndNewlines(m_name);
    if (name.isEmpty()) {
        setError(tr("Enter a name."));
        return;
    }
    setPending(true);
    [](QPointer<NewWorkspaceForm> self, QPointer<AppModel> model, QString name) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await model->createWorkspace(name);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) {
            const FormErrors errors = FormErrors::fromError(failure, {QStringLiteral("name")});
            const auto field = errors.fields.find(QStringLiteral("name"));
            self->setError(field != errors.fields.end() ? field->second : QuorvelKit::errorDescription(failure));
            self->setPending(false);
        } else {
            emit self->created();
            self->setPending(false);
        }
        emit self->createEnded();
    }(this, m_model, name);
}

AppModel* WorkspaceSwitcherModel::model() const { return m_model; }
AppModel* NewWorkspaceForm::model() const { return m_model; }

} // namespace Quorvel

#include "moc_WorkspaceSwitcherModel.cpp"
