/*
 * Gives a form its link to the view and app, its error and pending state, and a runner for its
 * actions. `attached` is called both when the view is set and when that view's app changes.
 * `submitAction` wraps an action in the pending flag and turns a failure into form errors, while
 * `runAction` leaves both alone.
 */
#include "SignIn/AuthFormModel.h"

#include "Services/AppModel/AppModel.h"
#include "SignIn/AuthViewModel.h"
#include "Support/Assign.h"

namespace Quorvel {

AuthFormModel::AuthFormModel(QObject* parent) : QObject(parent), m_actions(new ActionRunner(this)) {}

void AuthFormModel::setView(AuthViewModel* view)
{
    if (m_view == view) return;
    m_viewConnections.reset();
    m_view = view;
    m_viewConnections.track(m_view, &AuthViewModel::appChanged, this, &AuthFormModel::attached);
    // Called directly because the view may already have its app, in which case no `appChanged`
    // need follow.
    attached();
    emit viewChanged();
}

AppModel* AuthFormModel::app() const { return m_view ? m_view->app() : nullptr; }

void AuthFormModel::setErrors(FormErrors errors)
{
    QuorvelKit::assign(this, m_errors, std::move(errors), &AuthFormModel::errorsChanged);
}

void AuthFormModel::setPending(bool pending)
{
    QuorvelKit::assign(this, m_pending, pending, &AuthFormModel::pendingChanged);
}

void AuthFormModel::submitAction(ActionRunner::Action start, QSet<QString> fields)
{
    setPending(true);
    m_actions->run(
        [self = QPointer<AuthFormModel>(this), start = std::move(start)]() -> QCoro::Task<void> {
            co_await start();
            // The form may be destroyed during the wait, so it is reached through the QPointer.
            if (self) self->setPending(false);
        },
        [this, fields = std::move(fields)](std::exception_ptr failure) {
            // Errors are set before pending goes off, so a listener to `pendingChanged` already
            // sees them.
            setErrors(FormErrors::fromError(failure, fields));
            setPending(false);
        });
}

void AuthFormModel::runAction(ActionRunner::Action start, ActionRunner::Failed failed)
{
    m_actions->run(std::move(start), std::move(failed));
}

} // namespace Quorvel

#include "moc_AuthFormModel.cpp"
