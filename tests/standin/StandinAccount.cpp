#include "standin/StandinAccount.h"

#include "standin/StandinAgentActivity.h"
#include "standin/StandinAuth.h"
#include "standin/StandinProblems.h"
#include "standin/StandinText.h"
#include "standin/StandinTimeEntries.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

namespace QuorvelStandin {

namespace {

// The organization's id belongs to the user, not to the workspace, so the caller passes it in.
QJsonObject workspaceObject(const StandinAccount::Workspace& w, const QString& organizationId)
{
    return {{QStringLiteral("id"), w.id},
            {QStringLiteral("organizationId"), organizationId},
            {QStringLiteral("name"), w.name},
            {QStringLiteral("role"), w.role}};
}

// The token of "Authorization: Bearer <token>", or nothing.
std::optional<QByteArray> bearerToken(const RecordedRequest& request)
{
    const auto value = request.header("Authorization");
    // The scheme is compared exactly, capital letter and space included; another spelling counts
    // as no token.
    if (!value || !value->startsWith("Bearer ")) return std::nullopt;
    // Skips the 7 characters of "Bearer ".
    return value->mid(7).trimmed();
}

} // namespace

// The server description is fixed here and is the same for everybody: handle() gives it out
// without asking for a token.
StandinAccount::StandinAccount(StandinAuth& auth)
    : m_auth(auth)
    , m_server{{QStringLiteral("hosted"), false},
               {QStringLiteral("registrationOpen"), true},
               {QStringLiteral("signInProviders"),
                QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("github")},
                                       {QStringLiteral("displayName"), QStringLiteral("GitHub")}}}}}
{
}

// Finds the user's record or creates it with fresh ids and two workspaces, the first being the
// default. The reference points into m_users, so it must not be used after the user is removed.
StandinAccount::User& StandinAccount::user(const QString& email)
{
    auto found = m_users.find(email);
    if (found == m_users.end()) {
        User u;
        u.id = newId();
        u.organizationId = newId();
        u.workspaces = {{newId(), QStringLiteral("Personal")}, {newId(), QStringLiteral("Team")}};
        u.defaultWorkspaceId = u.workspaces.front().id;
        found = m_users.insert(email, u);
    }
    return *found;
}

QList<StandinAccount::Workspace> StandinAccount::workspaces(const QString& email) { return user(email).workspaces; }

std::optional<QString> StandinAccount::defaultWorkspaceId(const QString& email)
{
    return user(email).defaultWorkspaceId;
}

// Replaces the whole list and with it the default, since the old one may not be in the new list:
// the first workspace becomes the default, or none if the list is empty. To have another default,
// call setDefaultWorkspaceId() afterwards.
void StandinAccount::setWorkspaces(const QString& email, QList<Workspace> workspaces)
{
    User& u = user(email);
    u.workspaces = std::move(workspaces);
    u.defaultWorkspaceId.reset();
    if (!u.workspaces.isEmpty()) u.defaultWorkspaceId = u.workspaces.front().id;
}

// Stores the id as given; that it belongs to one of the user's workspaces is checked just for
// requests, in handle().
void StandinAccount::setDefaultWorkspaceId(const QString& email, std::optional<QString> workspaceId)
{
    user(email).defaultWorkspaceId = std::move(workspaceId);
}

// A weekStart among the kept preferences wins over this value, because meObject() lays those on
// top.
void StandinAccount::setWeekStart(const QString& email, int weekStart) { user(email).weekStart = weekStart; }

// Merges: keys given replace the kept ones and the others stay. Setting pomodoroEnabled alone, for
// example, leaves an earlier pomodoroMinutes in place.
void StandinAccount::setPreferences(const QString& email, const QJsonObject& preferences)
{
    QJsonObject& kept = user(email).preferences;
    for (auto it = preferences.begin(); it != preferences.end(); ++it) kept.insert(it.key(), it.value());
}

// The bytes are sent as they stand when the current entry is asked for, ahead of any stored time
// entry. Passing nothing brings the search through the stored entries back.
void StandinAccount::setRunningEntry(const QString& email, std::optional<QByteArray> entryJson)
{
    user(email).runningEntry = std::move(entryJson);
}

// Builds the profile anew from the record on each call, so a change by a setter or a request shows
// in the next answer.
QJsonObject StandinAccount::meObject(const QString& email)
{
    const User& u = user(email);
    QJsonArray workspaces;
    for (const auto& w : u.workspaces) workspaces.append(workspaceObject(w, u.organizationId));
    QJsonObject preferences{{QStringLiteral("weekStart"), u.weekStart},
                                  {QStringLiteral("dateFormat"), QStringLiteral("dd.MM.yyyy")},
                                  {QStringLiteral("timeFormat"), QStringLiteral("24h")},
                                  {QStringLiteral("durationFormat"), QStringLiteral("hms")},
                                  {QStringLiteral("pomodoroEnabled"), false},
                                  {QStringLiteral("pomodoroMinutes"), 25},
                                  {QStringLiteral("pomodoroBreakMinutes"), 5},
                                  {QStringLiteral("pomodoroAutoStop"), false}};
    // Comes after the defaults so that kept values overwrite them.
    for (auto it = u.preferences.begin(); it != u.preferences.end(); ++it) preferences.insert(it.key(), it.value());
    QJsonObject me{{QStringLiteral("id"), u.id},
                   {QStringLiteral("email"), email},
                   {QStringLiteral("emailConfirmed"), true},
                   {QStringLiteral("fullName"), m_auth.fullName(email).value_or(QString())},
                   {QStringLiteral("timeZone"), u.timeZone.value_or(timeZone())},
                   {QStringLiteral("preferences"), preferences},
                   {QStringLiteral("organizations"),
                    QJsonArray{QJsonObject{{QStringLiteral("id"), u.organizationId},
                                           {QStringLiteral("name"), QStringLiteral("Personal")},
                                           {QStringLiteral("role"), QStringLiteral("owner")}}}},
                   {QStringLiteral("workspaces"), workspaces},
                   {QStringLiteral("hasPassword"), user(email).hasPassword}};
    // Without a default workspace the key is left out rather than sent as null.
    if (u.defaultWorkspaceId) me.insert(QStringLiteral("defaultWorkspaceId"), *u.defaultWorkspaceId);
    if (m_agentActivity) me.insert(QStringLiteral("agentActivity"), m_agentActivity->settingsObject(email));
    return me;
}

// Gathers the entries of all the user's workspaces into one list under a short profile. Without a
// time entry store the list is empty, but the export is still a complete document.
QByteArray StandinAccount::exportBytes(const QString& email)
{
    QJsonArray entries;
    if (m_timeEntries)
        for (const auto& w : user(email).workspaces)
            for (const QJsonObject& entry : m_timeEntries->entries(w.id)) {
                // A copy, so that the workspace id, needed here to tell the merged entries apart,
                // is not written into the store.
                QJsonObject exported = entry;
                exported.insert(QStringLiteral("workspaceId"), w.id);
                entries.append(exported);
            }
    const QJsonObject profile{{QStringLiteral("email"), email},
                              {QStringLiteral("fullName"), m_auth.fullName(email).value_or(QString())},
                              {QStringLiteral("timeZone"), user(email).timeZone.value_or(timeZone())}};
    return QJsonDocument(QJsonObject{{QStringLiteral("profile"), profile}, {QStringLiteral("timeEntries"), entries}})
               .toJson(QJsonDocument::Compact)
        + '\n';
}

// Returns nothing for a request that is not handled here, so the caller can tell that from an
// error answer. The branches run from the least demanding to the most: no token, then a token,
// then a token and a JSON body.
std::optional<Answer> StandinAccount::handle(const RecordedRequest& request)
{
    const QByteArray& method = request.method;
    const QByteArray& path = request.path;
    static const QByteArray passkeyPrefix = "/api/me/passkeys/";
    // Exactly one non-empty segment must follow the prefix: the bare prefix does not match, nor
    // does an id followed by a further path. A slash within an id has to come percent-encoded.
    const bool passkeyRemoval = method == "DELETE" && path.startsWith(passkeyPrefix) && path.size() > passkeyPrefix.size()
        && !path.mid(passkeyPrefix.size()).contains('/');
    // The one place where the methods are checked. The branches below compare just the path, so a
    // new route has to be listed here with its method, or it is never reached. This comes before
    // the token check, so an unlisted route yields nothing instead of a 401.
    const bool known = (method == "GET" && (path == "/api/server" || path == "/api/me" || path == "/api/me/time-entries/current"
                                            || path == "/api/me/passkeys"))
        || (method == "POST" && path == "/api/workspaces")
        || (method == "PUT"
            && (path == "/api/me/default-workspace" || path == "/api/me/preferences" || path == "/api/me/profile"))
        || (method == "POST" && (path == "/api/me/password" || path == "/api/me/delete"))
        || (method == "GET" && path == "/api/me/export")
        || passkeyRemoval;
    if (!known) return std::nullopt;

    if (path == "/api/server") return Answer::json(200, compactJson(m_server));

    const auto token = bearerToken(request);
    const auto email = token ? m_auth.userForAccessToken(*token) : std::nullopt;
    // A missing header and an unknown token get the same answer.
    if (!email) return titledProblem(401, QStringLiteral("The access token is missing, unknown or expired."));
    // Later branches change the record through this reference, so their changes last beyond the
    // request.
    User& u = user(*email);

    if (path == "/api/me") return Answer::json(200, compactJson(meObject(*email)));

    if (path == "/api/me/passkeys") {
        QJsonArray list;
        for (const auto& passkey : u.passkeys) list.append(passkey);
        return Answer::json(200, QJsonDocument(list).toJson(QJsonDocument::Compact));
    }
    if (passkeyRemoval) {
        // The id was cut from the path in its encoded form and is decoded before the comparison
        // with the stored ones.
        const QString id = QUrl::fromPercentEncoding(path.mid(passkeyPrefix.size()));
        for (qsizetype i = 0; i < u.passkeys.size(); ++i) {
            if (u.passkeys[i].value(QLatin1String("id")).toString() == id) {
                // Removing shifts the later elements, which does no harm as the loop is left at
                // once.
                u.passkeys.removeAt(i);
                return Answer::empty(204);
            }
        }
        return titledProblem(404, QStringLiteral("The passkey was not found."));
    }

    if (path == "/api/me/time-entries/current") {
        // An entry set by setRunningEntry() comes first. Otherwise the first entry without a stop
        // is taken, in the order of the user's workspaces; a stop that is absent and one that is
        // null both mean running. If there is none, the answer is an empty 204.
        if (u.runningEntry) return Answer::json(200, *u.runningEntry);
        if (m_timeEntries)
            for (const auto& w : u.workspaces)
                for (const auto& entry : m_timeEntries->entries(w.id))
                    if (entry.value(QLatin1String("stop")).isUndefined() || entry.value(QLatin1String("stop")).isNull())
                        return Answer::json(200, compactJson(entry));
        return Answer::empty(204);
    }

    if (path == "/api/me/export")
        return Answer::json(200, exportBytes(*email))
            .header("Content-Disposition", "attachment; filename=\"" + exportFileName().toUtf8() + '"');

    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    // All the routes from here on need a JSON object as body, even if it is empty. One that takes
    // no body has to be placed above.
    if (!body.isObject()) return fieldProblem(QStringLiteral("body"), QStringLiteral("A JSON object is required."));
    const QJsonObject fields = body.object();

    if (path == "/api/me/profile") {
        const QString fullName = fields.value(QLatin1String("fullName")).toString();
        const QJsonValue zone = fields.value(QLatin1String("timeZone"));
        // Both fields are checked before either is stored, so a refused request leaves the profile
        // as it was.
        if (fullName.trimmed().isEmpty()) return fieldProblem(QStringLiteral("fullName"), QStringLiteral("Enter your name."));
        if (!zone.isString() || zone.toString().isEmpty())
            return fieldProblem(QStringLiteral("timeZone"), QStringLiteral("Choose a time zone."));
        m_auth.setFullName(*email, fullName);
        u.timeZone = zone.toString();
        return Answer::json(200, compactJson(meObject(*email)));
    }
    if (path == "/api/me/password") {
        const QString current = fields.value(QLatin1String("currentPassword")).toString();
        const QString next = fields.value(QLatin1String("newPassword")).toString();
        if (!m_auth.checkPassword(*email, current))
            return fieldProblem(QStringLiteral("currentPassword"), QStringLiteral("The current password is wrong."));
        // Checked after the current password, so a wrong one is reported first. Seven characters
        // are refused, eight accepted.
        if (next.size() < 8)
            return fieldProblem(QStringLiteral("newPassword"), QStringLiteral("Use at least 8 characters."));
        m_auth.setPassword(*email, next);
        // The token of this request stays valid, so the device that changed the password remains
        // signed in. The callback follows when the new password and the revocations are already in
        // effect.
        m_auth.revokeOtherTokens(*email, *token);
        if (m_onPasswordChanged) m_onPasswordChanged(*email, *token);
        return Answer::empty(204);
    }
    if (path == "/api/me/delete") {
        const QJsonValue password = fields.value(QLatin1String("password"));
        // A user without a password can delete the account with an empty object.
        if (u.hasPassword && !(password.isString() && m_auth.checkPassword(*email, password.toString())))
            return fieldProblem(QStringLiteral("password"), QStringLiteral("The password is wrong."));
        m_auth.removeUser(*email);
        // Ends the life of the record that u refers to, so nothing after this line may touch u.
        m_users.remove(*email);
        return Answer::empty(204);
    }

    if (path == "/api/workspaces") {
        const QString name = fields.value(QLatin1String("name")).toString().trimmed();
        if (name.isEmpty()) return fieldProblem(QStringLiteral("name"), QStringLiteral("Enter a name."));
        // Names no role, so the workspace gets the default one of its type. The user's default
        // workspace stays as it was.
        const Workspace created{newId(), name};
        u.workspaces.append(created);
        return Answer::json(201, compactJson(workspaceObject(created, u.organizationId)));
    }

    if (path == "/api/me/preferences") {
        // The eight preferences, each optional; the ones given replace the kept ones.
        static const QStringList texts{QStringLiteral("dateFormat"), QStringLiteral("timeFormat"),
                                       QStringLiteral("durationFormat")};
        static const QStringList numbers{QStringLiteral("weekStart"), QStringLiteral("pomodoroMinutes"),
                                         QStringLiteral("pomodoroBreakMinutes")};
        static const QStringList flags{QStringLiteral("pomodoroEnabled"), QStringLiteral("pomodoroAutoStop")};
        // Valid values are collected here first and stored after the last check, so one bad field
        // leaves all the preferences unchanged.
        QJsonObject given;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QJsonValue& value = it.value();
            // A null counts as not given and leaves the kept value alone.
            if (value.isNull()) continue;
            // An unknown key is in none of the lists and is refused like a wrong type. Numbers
            // must be whole: toInt() gives 0 for 25.5, which differs from 25.5, while 25 equals
            // itself.
            const bool valid = (texts.contains(it.key()) && value.isString())
                || (numbers.contains(it.key()) && value.isDouble() && value.toDouble() == double(value.toInt()))
                || (flags.contains(it.key()) && value.isBool());
            if (!valid) return fieldProblem(it.key(), QStringLiteral("This value is not valid."));
            given.insert(it.key(), value);
        }
        // Taken out of the rest because the week start has a field of its own in the record; the
        // value is undefined if the request did not name it.
        const QJsonValue weekStart = given.take(QLatin1String("weekStart"));
        if (!weekStart.isUndefined()) {
            // Sunday is 0 and Saturday 6.
            if (weekStart.toInt() < 0 || weekStart.toInt() > 6)
                return fieldProblem(QStringLiteral("weekStart"), QStringLiteral("Choose a day from Sunday to Saturday."));
            u.weekStart = weekStart.toInt();
            // A copy kept by setPreferences() would otherwise hide the new value in meObject().
            u.preferences.remove(QStringLiteral("weekStart"));
        }
        setPreferences(*email, given);
        return Answer::json(200, compactJson(meObject(*email)));
    }

    // The default workspace: one of the user's, or none (null or absent).
    const QJsonValue id = fields.value(QLatin1String("workspaceId"));
    // The list of known routes leaves only the default workspace request to get this far.
    if (id.isUndefined() || id.isNull()) {
        u.defaultWorkspaceId.reset();
        return Answer::empty(204);
    }
    for (const auto& w : u.workspaces) {
        // An id that is not a string matches no workspace and ends in the same refusal as an
        // unknown one.
        if (id.isString() && w.id == id.toString()) {
            u.defaultWorkspaceId = w.id;
            return Answer::empty(204);
        }
    }
    return fieldProblem(QStringLiteral("workspaceId"), QStringLiteral("No such workspace."));
}

} // namespace QuorvelStandin
