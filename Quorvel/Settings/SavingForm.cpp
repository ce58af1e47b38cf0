#include "Settings/SavingForm.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Workspace/ErrorDescription.h"

#include <QPointer>

namespace Quorvel {

void SavingForm::setSaving(bool saving)
{
    if (m_saving == saving) return;
    m_saving = saving;
    emit savingChanged();
}

void SavingForm::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    emit errorChanged();
}

void SavingForm::startSave(AppModel* app, Save save)
{
    if (!app) return;
    setSaving(true);
    // Everything the sequence needs is taken before its first wait: the
    // facade, the model weakly and the notices, which live as long as it.
    [](QPointer<SavingForm> self, QPointer<AppModel> app, std::shared_ptr<QuorvelKit::QuorvelClient> client,
       QPointer<Notices> notices, Save save) -> QCoro::Task<void> {
        try {
            co_await save.call(client);
        } catch (...) {
            const QString description = QuorvelKit::errorDescription(std::current_exception());
            if (self) {
                self->setError(description);
                self->setSaving(false);
                emit self->saveEnded();
            }
            co_return;
        }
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
        if (self) {
            self->setSaving(false);
            emit self->saveEnded();
        }
    }(QPointer<SavingForm>(this), QPointer<AppModel>(app), app->client(), QPointer<Notices>(app->notices()),
      std::move(save));
}

} // namespace Quorvel

#include "moc_SavingForm.cpp"
