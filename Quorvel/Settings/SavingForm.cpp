#include "Settings/SavingForm.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Workspace/ErrorDescription.h"

#include <QPointer>

namespace Quorvel {

SavingForm::SavingForm(QObject* parent)
    : QObject(parent)
    , m_actions(new ActionRunner(this))
{
    connect(m_actions, &ActionRunner::busyChanged, this, [this] {
        emit savingChanged();
        if (!m_actions->busy()) emit saveEnded();
    });
}

SavingForm::~SavingForm() = default;

bool SavingForm::saving() const { return m_actions->busy(); }

void SavingForm::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    emit errorChanged();
}

void SavingForm::startSave(AppModel* app, Save save)
{
    if (!app) return;
    // Everything the sequence needs is taken before its first wait: the
    // facade, the model weakly and the notices, which live as long as it.
    m_actions->run(
        [self = QPointer<SavingForm>(this), app = QPointer<AppModel>(app), client = app->client(),
         notices = QPointer<Notices>(app->notices()), save = std::move(save)]() -> QCoro::Task<void> {
            co_await save.call(client);
            if (app) {
                try {
                    co_await app->reloadMe();
                } catch (...) {
                    // The save stands; the form compares with the old record until the next refresh.
                    logFailure("Reloading the user after a save", std::current_exception());
                }
            }
            if (self) self->setError(std::nullopt);
            if (save.beforeNotice) {
                try {
                    co_await save.beforeNotice();
                } catch (...) {
                    // The save stands and its notice shows.
                    logFailure("The step after a save", std::current_exception());
                }
            }
            if (notices) notices->show(save.notice, Notice::Kind::success);
        },
        [this](std::exception_ptr failure) { setError(QuorvelKit::errorDescription(failure)); });
}

} // namespace Quorvel

#include "moc_SavingForm.cpp"
