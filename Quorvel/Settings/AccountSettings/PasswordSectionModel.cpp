#include "Settings/AccountSettings/PasswordSectionModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/FormErrors.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Support/UnicodeCharacters.h"
#include "Workspace/ErrorDescription.h"

namespace Quorvel {

PasswordSectionModel::PasswordSectionModel(QObject* parent)
    : QObject(parent)
{
}

PasswordSectionModel::~PasswordSectionModel() = default;

QString PasswordSectionModel::tooShortError()
{
    return QStringLiteral("Use at least ") + QString::number(minimumLength) + QStringLiteral(" characters.");
}

void PasswordSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_app = app;
    emit appChanged();
}

void PasswordSectionModel::setCurrent(const QString& text)
{
    if (m_current == text) return;
    m_current = text;
    emit fieldsChanged();
}

void PasswordSectionModel::setNewPassword(const QString& text)
{
    if (m_new == text) return;
    m_new = text;
    emit fieldsChanged();
}

void PasswordSectionModel::setRepeated(const QString& text)
{
    if (m_repeated == text) return;
    m_repeated = text;
    emit fieldsChanged();
}

void PasswordSectionModel::setSaving(bool saving)
{
    if (m_saving == saving) return;
    m_saving = saving;
    emit savingChanged();
}

void PasswordSectionModel::setError(const QString& error)
{
    if (m_error == error) return;
    m_error = error;
    emit errorChanged();
}

qsizetype PasswordSectionModel::characterCount(const QString& text)
{
    qsizetype count = 0;
    QuorvelKit::UnicodeCharacters::forEachCluster(QStringView(text), [&count](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

void PasswordSectionModel::save()
{
    if (!m_app || m_saving) return;
    if (characterCount(m_new) < minimumLength) {
        setError(tooShortError());
        return;
    }
    if (m_new != m_repeated) {
        setError(mismatchError);
        return;
    }
    setSaving(true);
    [](QPointer<PasswordSectionModel> self, std::shared_ptr<QuorvelKit::QuorvelClient> client,
       QPointer<Notices> notices, QString current, QString next) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await client->changePassword(std::move(current), std::move(next));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const FormErrors errors = FormErrors::fromError(failure, {});
            const QString message = errors.form.value_or(QuorvelKit::errorDescription(failure));
            if (self) {
                self->setError(message);
                self->setSaving(false);
                emit self->saveEnded();
            }
            co_return;
        }
        if (self) {
            self->m_current.clear();
            self->m_new.clear();
            self->m_repeated.clear();
            emit self->fieldsChanged();
            self->setError(QString());
        }
        if (notices) notices->show(savedNotice, Notice::Kind::success);
        if (self) {
            self->setSaving(false);
            emit self->saveEnded();
        }
    }(QPointer<PasswordSectionModel>(this), m_app->client(), QPointer<Notices>(m_app->notices()), m_current, m_new);
}

} // namespace Quorvel

#include "moc_PasswordSectionModel.cpp"
