/*
 * Lists, adds and removes the account's passkeys. Each request is a free coroutine run by
 * m_actions; it turns an exception into text and reports to listed, added or removed, which update
 * the section. m_pending locks out a second add or removal, and after a success it stays set until
 * the list has been reloaded. refresh derives m_showsEmpty and m_canAdd from the other state, so
 * it has to run whenever one of its inputs changes.
 */
#include "Settings/AccountSettings/PasskeysSectionModel.h"

#include "Connection/QuorvelClient.h"
#include "Kit/ActionModel.h"
#include "Kit/FormErrors.h"
#include "Kit/Notices/Notices.h"
#include "Kit/PlatformWords.h"
#include "QuickEntry/PaletteMatch.h"
#include "Records/PasskeyResponse.h"
#include "Services/AppModel/AppModel.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"
#include "Time/DateFormatters.h"
#include "Time/UserTime.h"

#include <QLocale>

#include <unicode/locid.h>

namespace Quorvel {

using QuorvelKit::assign;

// The id goes out as "passkeyId" because a QML delegate cannot declare a property named `id`.
PasskeyRowList::PasskeyRowList(QObject* parent)
    : IdListModel({role<&PasskeyRow::id>("passkeyId"), role<&PasskeyRow::name>("name"),
                   role<&PasskeyRow::added>("added")},
                  parent)
{
}

namespace {

// A failure in its own words.
QString describe(std::exception_ptr failure) { return FormErrors::fromError(std::move(failure), {}).form.value_or(QString()); }

QuorvelKit::UserTime appUserTime(const AppModel& app)
{
    // Until the profile is there, dates fall back to the system's time zone. addedText takes just
    // the zone and the calendar from the result.
    if (app.me()) return QuorvelKit::UserTime::fromMe(*app.me());
    return QuorvelKit::UserTime(*QuorvelKit::UserTime::systemTimeZone(), 1, false, QuorvelKit::Durations::Format::hms);
}

QCoro::Task<void> list(QPointer<PasskeysSectionModel> section, QPointer<AppModel> app)
{
    if (!app || !app->client()) co_return;
    // The local shared pointer keeps the client alive while the request waits, even if the app
    // lets go of it.
    const std::shared_ptr<QuorvelKit::QuorvelClient> client = app->client();
    // Rows and failure together tell three outcomes apart: rows arrived, the request failed, or
    // neither, when the app went away during the wait. In the last case listed keeps the old rows
    // and shows no error.
    std::optional<std::vector<PasskeyRow>> rows;
    QString failure;
    try {
        const std::vector<QuorvelAPI::PasskeyResponse> passkeys = co_await client->listPasskeys();
        if (app) {
            const QuorvelKit::UserTime time = appUserTime(*app);
            // Creating the vector before the loop makes an account without passkeys report an
            // empty list instead of nullopt, which would leave the old rows standing.
            rows.emplace();
            for (const auto& passkey : passkeys)
                rows->push_back({passkey.id, passkey.name,
                                 PasskeysSectionModel::addedText(passkey.createdAt, time, QLocale())});
        }
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (section) section->listed(std::move(rows), failure);
}

// The parameters are taken by value because the coroutine's frame must own them while it is
// suspended.
QCoro::Task<void> addPasskey(QPointer<PasskeysSectionModel> section, QPointer<AppModel> app, QString name,
                             std::optional<QString> password)
{
    QString failure;
    try {
        if (app) co_await app->addPasskey(name, password);
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (section) section->added(failure);
}

QCoro::Task<void> removePasskey(QPointer<PasskeysSectionModel> section, QPointer<AppModel> app, QString id)
{
    QString failure;
    try {
        if (app && app->client()) {
            const std::shared_ptr<QuorvelKit::QuorvelClient> client = app->client();
            co_await client->removePasskey(id);
        }
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (section) section->removed(failure);
}

QCoro::Task<void> reloadThen(QPointer<PasskeysSectionModel> section, QPointer<AppModel> app,
                             std::function<void(PasskeysSectionModel*)> then)
{
    // list has already called listed when this returns, so `then` works with the new rows. The
    // section is tested again because it may have gone during the wait.
    co_await list(section, app);
    if (section) then(section);
}

} // namespace

void PasskeysSectionModel::reloadThen(std::function<void(PasskeysSectionModel*)> then)
{
    m_actions->run([self = QPointer<PasskeysSectionModel>(this), app = m_app,
                    then]() { return Quorvel::reloadThen(self, app, then); },
                   [this, then](std::exception_ptr failure) {
                       // A failure that escapes the task still runs `then`. The callers release
                       // m_pending there, and without this call the form would stay locked.
                       listed(std::nullopt, describe(failure));
                       then(this);
                   });
}

PasskeysSectionModel::PasskeysSectionModel(QObject* parent) : QObject(parent)
{
    m_actions = new ActionRunner(this);
    // The row count feeds both the empty state and the limit in canAdd.
    connect(&m_rows, &PasskeyRowList::countChanged, this, &PasskeysSectionModel::refresh);
}

void PasskeysSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_appConnections.reset();
    m_app = app;
    if (m_app) {
        // Both slots are needed for both signals. accountChanged makes QML read again what is
        // computed on demand, such as hasPassword and explanation, while refresh updates the
        // stored canAdd, which depends on hasPassword.
        m_appConnections.track(m_app, &AppModel::meChanged, this, &PasskeysSectionModel::accountChanged);
        m_appConnections.track(m_app, &AppModel::serverChanged, this, &PasskeysSectionModel::accountChanged);
        m_appConnections.track(m_app, &AppModel::meChanged, this, &PasskeysSectionModel::refresh);
        m_appConnections.track(m_app, &AppModel::serverChanged, this, &PasskeysSectionModel::refresh);
    }
    emit appChanged();
    emit accountChanged();
    refresh();
}

void PasskeysSectionModel::refresh()
{
    // The empty state waits for the first list to end, so it does not show while nothing is known
    // yet.
    assign(this, m_showsEmpty, !m_loading && m_rows.count() == 0, &PasskeysSectionModel::showsEmptyChanged);
    // A name of blanks trims to nothing and blocks adding, as does an empty password field on an
    // account that has a password. With 9 rows one more can be added, with 10 none. The length of
    // the name is not judged here; add reports that as an error.
    const bool can = !m_pending && !QuorvelKit::trimmingWhitespaceAndNewlines(m_name).isEmpty()
        && !(hasPassword() && m_password.isEmpty()) && m_rows.count() < maximumPasskeys;
    assign(this, m_canAdd, can, &PasskeysSectionModel::canAddChanged);
}

bool PasskeysSectionModel::hasPassword() const
{
    // An unknown profile counts as having a password, so the form requires one until the account
    // says otherwise.
    return !m_app || !m_app->me() || m_app->me()->effectiveHasPassword();
}

bool PasskeysSectionModel::offersAdding() const { return m_app && m_app->passkeysAvailable(); }

bool PasskeysSectionModel::canAdd() const { return m_canAdd; }

QString PasskeysSectionModel::explanation() const
{
    return PlatformWords::text(hasPassword()
                                   ? QStringLiteral("Sign in with Touch ID, Face ID or your device passcode. Your "
                                                    "password remains available for account recovery.")
                                   : QStringLiteral("Sign in with Touch ID, Face ID or your device passcode, as well "
                                                    "as with Google or Apple."));
}

QString PasskeysSectionModel::removalMessage() const
{
    return hasPassword() ? QStringLiteral("You can still sign in with your password or another passkey.")
                         : QStringLiteral("You can still sign in with Google or Apple, or with another passkey.");
}

QString PasskeysSectionModel::removeTitle() const
{
    return m_removing ? QStringLiteral("Remove ") + m_removing->name : QString();
}

QString PasskeysSectionModel::addedText(QuorvelAPI::Instant createdAt, const QuorvelKit::UserTime& time,
                                        const QLocale& locale)
{
    const QString identifier = QuorvelKit::DateFormatters::localeIdentifier(locale);
    // The skeleton names year, short month and day, and the locale decides their order; US English
    // gives "Added Sep 28, 2026". The zone decides the day: 23:30 UTC on 28 September is already
    // the 29th in Berlin.
    const QuorvelKit::DateFormatters::Key key{QStringLiteral("yMMMd"), true, time.sharedTimeZone(),
                                              time.sharedCalendar(), icu::Locale(identifier.toUtf8().constData()),
                                              identifier};
    return QStringLiteral("Added ") + QuorvelKit::DateFormatters::formatter(key).format(createdAt);
}

void PasskeysSectionModel::setLoading(bool loading)
{
    if (assign(this, m_loading, loading, &PasskeysSectionModel::loadingChanged)) refresh();
}

void PasskeysSectionModel::setPending(bool pending)
{
    if (assign(this, m_pending, pending, &PasskeysSectionModel::pendingChanged)) refresh();
}

void PasskeysSectionModel::setError(const QString& error)
{
    assign(this, m_error, error, &PasskeysSectionModel::errorChanged);
}

void PasskeysSectionModel::setName(const QString& name)
{
    if (assign(this, m_name, name, &PasskeysSectionModel::nameChanged)) refresh();
}

void PasskeysSectionModel::setPassword(const QString& password)
{
    if (assign(this, m_password, password, &PasskeysSectionModel::passwordChanged)) refresh();
}

void PasskeysSectionModel::load()
{
    // m_loading is not set again here. It starts true and listed turns it off for good, so later
    // loads replace the rows without a spinner.
    m_actions->run([self = QPointer<PasskeysSectionModel>(this), app = m_app]() { return list(self, app); },
                   [this](std::exception_ptr failure) { listed(std::nullopt, describe(failure)); });
}

void PasskeysSectionModel::listed(std::optional<std::vector<PasskeyRow>> rows, const QString& failure)
{
    // Without rows the old ones stay. A successful list leaves m_error alone, so the message of a
    // failed removal survives the reload that follows it.
    if (rows) m_rows.setRows(std::move(*rows));
    else if (!failure.isEmpty()) setError(failure);
    setLoading(false);
    refresh();
}

void PasskeysSectionModel::add()
{
    if (m_pending) return;
    const QString name = QuorvelKit::trimmingWhitespaceAndNewlines(m_name);
    // The trimmed name is what is measured and sent: 100 characters pass, 101 are refused before
    // any request starts.
    if (name.isEmpty() || QuorvelKit::PaletteMatch::characters(name).size() > maximumNameLength) {
        setError(QStringLiteral("Use a name of at most 100 characters."));
        return;
    }
    // Set before the task starts, so a second press returns at the top.
    setPending(true);
    setError(QString());
    // An account without a password sends no value at all, which is distinct from sending an empty
    // one.
    const std::optional<QString> password = hasPassword() ? std::optional<QString>(m_password) : std::nullopt;
    m_actions->run([self = QPointer<PasskeysSectionModel>(this), app = m_app, name,
                    password]() { return addPasskey(self, app, name, password); },
                   [this](std::exception_ptr failure) { added(describe(failure)); });
}

void PasskeysSectionModel::added(const QString& failure)
{
    if (!failure.isEmpty()) {
        // The name stays for another try, while the password has to be typed again.
        setError(failure);
        setPending(false);
        setPassword(QString());
        return;
    }
    setName(QString());
    if (m_app) m_app->notices()->show(QStringLiteral("Passkey added"), Notice::Kind::success);
    // The form stays locked until the reload ends, so canAdd then compares the limit with the new
    // row count. After a tenth passkey it therefore stays off.
    reloadThen([](PasskeysSectionModel* section) {
        section->setPending(false);
        section->setPassword(QString());
    });
}

void PasskeysSectionModel::askRemove(const QString& id)
{
    const int row = m_rows.indexOf(id);
    if (row < 0 || m_pending) return;
    // The row is copied, so the question keeps its name and id even if the list is reloaded while
    // it is open.
    m_removing = m_rows.row(row);
    emit removingChanged();
}

void PasskeysSectionModel::cancelRemove()
{
    // Once confirmRemove has cleared the question, a cancel that follows as the dialog closes does
    // nothing.
    if (!m_removing) return;
    m_removing.reset();
    emit removingChanged();
}

void PasskeysSectionModel::confirmRemove()
{
    if (!m_removing) return;
    // The id is copied out first because the reset destroys the row that holds it.
    const QString id = m_removing->id;
    m_removing.reset();
    emit removingChanged();
    // Tested after the question is closed, since an add may have started while it was open. The
    // question then goes away and nothing is sent.
    if (m_pending) return;
    setPending(true);
    setError(QString());
    m_actions->run([self = QPointer<PasskeysSectionModel>(this), app = m_app,
                    id]() { return removePasskey(self, app, id); },
                   [this](std::exception_ptr failure) { removed(describe(failure)); });
}

void PasskeysSectionModel::removed(const QString& failure)
{
    if (failure.isEmpty() && m_app) m_app->notices()->show(QStringLiteral("Passkey removed"), Notice::Kind::success);
    // A failed removal reloads too: the passkey may be gone already.
    if (!failure.isEmpty()) setError(failure);
    // The lock is released after the reload on success and failure alike, so no removal can be
    // asked for from the outdated list.
    reloadThen([](PasskeysSectionModel* section) { section->setPending(false); });
}

} // namespace Quorvel

#include "moc_PasskeysSectionModel.cpp"
