/*
 * Runs two account actions through one ActionRunner: downloading the user's data into a chosen
 * file, and deleting the account. Each is a coroutine that holds guarded pointers and copies,
 * because this object may go while it waits. The m_exporting and m_deleteRunning flags keep the
 * same action from starting twice. A deletion goes through openDelete, setPassword where the
 * account has one, then confirmDelete.
 */
#include "Settings/AccountSettings/DataSectionModel.h"

#include "Connection/AuthSession.h"
#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/FormErrors.h"
#include "Kit/Notices/Notices.h"
#include "Kit/ScopeGuard.h"
#include "Reports/FileDialogSavePanel.h"
#include "SavePanel.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Async.h"
#include "Workspace/ErrorDescription.h"

#include <QSaveFile>

namespace Quorvel {

DataSectionModel::DataSectionModel(QObject* parent)
    : QObject(parent)
    , m_savePanel(std::make_shared<FileDialogSavePanel>())
    , m_actions(new ActionRunner(this))
{
}

DataSectionModel::~DataSectionModel() = default;

void DataSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_appConnections.reset();
    m_app = app;
    if (app)
        m_appConnections.track(app, &AppModel::meChanged, this, [this] {
            // hasPassword notifies through appChanged, canDelete and returnDeletes through
            // deleteChanged; all three depend on the user's record, so both signals go out.
            emit appChanged();
            emit deleteChanged();
        });
    emit appChanged();
    emit deleteChanged();
}

void DataSectionModel::setSavePanel(std::shared_ptr<QuorvelPlatform::SavePanel> panel)
{
    m_savePanel = std::move(panel);
}

bool DataSectionModel::hasPassword() const
{
    return !m_app || !m_app->me() || m_app->me()->effectiveHasPassword();
}

void DataSectionModel::setPassword(const QString& password)
{
    if (m_password == password) return;
    m_password = password;
    emit deleteChanged();
}

void DataSectionModel::setExporting(bool exporting)
{
    if (m_exporting == exporting) return;
    m_exporting = exporting;
    emit exportingChanged();
}

void DataSectionModel::exportData()
{
    if (!m_app || m_exporting) return;
    setExporting(true);
    // Taken before the coroutine starts, so the result can still be shown when this section has
    // gone meanwhile.
    QPointer<Notices> notices = m_app->notices();
    m_actions->run(
        [self = QPointer<DataSectionModel>(this), client = m_app->client(), notices,
         panel = m_savePanel]() -> QCoro::Task<void> {
        // Runs on each way out, a cancelled choice or a failure included, so the exporting flag
        // cannot stay set.
        ScopeGuard clear{[self] {
            if (self) {
                self->setExporting(false);
                emit self->exportEnded();
            }
        }};
        // The notice shows before exportEnded, so the failure is caught here.
        const auto fail = [&notices](const QString& description) {
            if (notices) notices->show(description.isEmpty() ? exportFailed : description, Notice::Kind::error);
        };
        try {
            QCoro::Task<QuorvelKit::DownloadedFile> call = client->exportMyData();
            const QuorvelKit::DownloadedFile file = co_await std::move(call);
            if (!panel) co_return;
            QString name = file.fileName;
            QString extension = QStringLiteral("json");
            const std::optional<QString> path = co_await panel->choosePath(std::move(name), std::move(extension));
            if (!path) co_return; // cancelled
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed or short write leaves an existing file as it was. The permissions are
            // narrowed before the first byte is written.
            QSaveFile out(*path);
            // The account's data is the user's alone, whatever the umask.
            const bool written = out.open(QIODevice::WriteOnly)
                && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                && out.write(file.bytes) == file.bytes.size() && out.commit();
            if (!written) {
                fail(out.errorString());
                co_return;
            }
            if (notices) notices->show(exportedNotice, Notice::Kind::success);
        } catch (...) {
            fail(QuorvelKit::errorDescription(std::current_exception()));
        }
    }, notices, exportFailed);
}

void DataSectionModel::openDelete()
{
    if (m_deleting) return;
    m_deleting = true;
    emit deleteChanged();
}

void DataSectionModel::cancelDelete()
{
    if (m_deleteRunning || !m_deleting) return;
    m_deleting = false;
    // Cleared directly instead of through setPassword, so closing and clearing go out in one
    // signal.
    m_password.clear();
    emit deleteChanged();
}

void DataSectionModel::confirmDelete()
{
    // canDelete() is checked again here, not just in the sheet: a password account with nothing
    // typed, or a deletion already running, stops at this line.
    if (!m_app || !m_deleting || !canDelete()) return;
    // Stays without a value for an account that has no password, so the client can tell that from
    // an empty one.
    std::optional<QString> password;
    if (hasPassword()) password = m_password;
    // Set before the request starts: from here canDelete() is false and cancelDelete does nothing.
    m_deleteRunning = true;
    emit deleteChanged();
    m_actions->run([self = QPointer<DataSectionModel>(this), app = m_app, client = m_app->client(),
                    password = std::move(password)]() -> QCoro::Task<void> {
        // A throw here skips the whole sign-out below, so the account stays open and the sheet can
        // show the failure.
        co_await client->deleteAccount(password);
        if (self) {
            self->m_deleting = false;
            self->m_deleteRunning = false;
            emit self->deleteChanged();
        }
        // The signed-out state unloads the account's views, this section
        // with them: nothing below may touch it.
        if (!app) co_return;
        app->enterSignedOut(deletedNotice);
        app->closeAccount(true);
        // The tokens go; the server's part of that cannot fail the user,
        // who is signed out already: it goes to the log.
        try {
            // Reached through the captured client, not through the app, whose account was closed
            // just above.
            QPointer<QuorvelKit::AuthSession> session = client->session();
            if (session) co_await session->signOut();
        } catch (...) {
            logFailure("Signing out after deleting the account", std::current_exception());
        }
    }, [this](std::exception_ptr failure) {
        // A message tied to the password field wins over the general description: a rejected
        // password shows its own text, a lost connection the general one. m_deleting and the typed
        // password stay as they are, so the sheet remains open for another try.
        const FormErrors errors = FormErrors::fromError(failure, {QStringLiteral("password")});
        const auto field = errors.fields.find(QStringLiteral("password"));
        m_deleteError = field != errors.fields.end() ? field->second : QuorvelKit::errorDescription(failure);
        m_deleteRunning = false;
        emit deleteChanged();
        emit deleteFailed();
    });
}

} // namespace Quorvel

#include "moc_DataSectionModel.cpp"
