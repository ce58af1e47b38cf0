/*
 * Checks a password change on this side and sends it to the server. save tests the length first
 * and the repeat second, then runs the request on m_actions, whose busy state doubles as `saving`.
 * Success empties the three fields and shows a notice; failure keeps them and sets the error.
 */
#include "Settings/AccountSettings/PasswordSectionModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/FormErrors.h"
#include "Kit/Notices/Notices.h"
#include "Services/AppModel/AppModel.h"
#include "Support/UnicodeCharacters.h"
#include "Workspace/ErrorDescription.h"

namespace Quorvel {

PasswordSectionModel::PasswordSectionModel(QObject* parent)
    : QObject(parent)
    , m_actions(new ActionRunner(this))
{
    // savingChanged goes out first, so a listener to saveEnded finds `saving` already false.
    connect(m_actions, &ActionRunner::busyChanged, this, [this] {
        emit savingChanged();
        if (!m_actions->busy()) emit saveEnded();
    });
}

bool PasswordSectionModel::saving() const { return m_actions->busy(); }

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

void PasswordSectionModel::setError(const QString& error)
{
    if (m_error == error) return;
    m_error = error;
    emit errorChanged();
}

qsizetype PasswordSectionModel::characterCount(const QString& text)
{
    qsizetype count = 0;
    // Counting clusters differs from QString's size: an "e" followed by a combining accent has
    // size 2 but counts as 1 here.
    QuorvelKit::UnicodeCharacters::forEachCluster(QStringView(text), [&count](qsizetype, qsizetype) {
        ++count;
        return true;
    });
    return count;
}

void PasswordSectionModel::save()
{
    // A second press during a request is ignored.
    if (!m_app || saving()) return;
    if (characterCount(m_new) < minimumLength) {
        setError(tooShortError());
        return;
    }
    // The comparison is by code units, so a composed "é" and an "e" with a combining accent do not
    // match, although they look the same.
    if (m_new != m_repeated) {
        setError(mismatchError);
        return;
    }
    // The request runs to its end when the tab closes; its notice still shows.
    m_actions->run(
        [self = QPointer<PasswordSectionModel>(this), client = m_app->client(),
         notices = QPointer<Notices>(m_app->notices()), current = m_current, next = m_new]() -> QCoro::Task<void> {
            co_await client->changePassword(current, next);
            if (self) {
                // The fields are cleared directly and announced once, so no binding sees a
                // half-emptied form.
                self->m_current.clear();
                self->m_new.clear();
                self->m_repeated.clear();
                emit self->fieldsChanged();
                self->setError(QString());
            }
            if (notices) notices->show(savedNotice, Notice::Kind::success);
        },
        [this](std::exception_ptr failure) {
            // The form's own message comes first, and the general description is used when there
            // is none.
            const FormErrors errors = FormErrors::fromError(failure, {});
            setError(errors.form.value_or(QuorvelKit::errorDescription(failure)));
        });
}

} // namespace Quorvel

#include "moc_PasswordSectionModel.cpp"
