#pragma once

#include "standin/StandinAccount.h"
#include "standin/StandinCatalog.h"
#include "standin/StandinServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace QuorvelStandin {

// What the server holds for a person about to register: a server that asks
// new users to accept its terms, and, as a server makes it at registration,
// one workspace (instead of the two made on first use) with the project
// "Acme" in it.
struct NewUserSeed {
    QString workspaceId = QStringLiteral("ws-new");
    QString workspaceName = QStringLiteral("Ada's Workspace");
    QString projectId = QStringLiteral("p-acme");
    QString projectName = QStringLiteral("Acme");
    QString projectColor = QStringLiteral("#4A90D9");
    QString termsUrl = QStringLiteral("https://quorvel.example/terms");
    QString privacyUrl = QStringLiteral("https://quorvel.example/privacy");
};

inline void seedNewUser(StandinServer& server, const QString& email, const NewUserSeed& seed = {})
{
    server.account().setServer(QJsonObject{
        {QStringLiteral("hosted"), false},
        {QStringLiteral("registrationOpen"), true},
        {QStringLiteral("termsUrl"), seed.termsUrl},
        {QStringLiteral("privacyUrl"), seed.privacyUrl},
        {QStringLiteral("signInProviders"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("github")},
                                {QStringLiteral("displayName"), QStringLiteral("GitHub")}}}}});
    server.account().setWorkspaces(email, {{seed.workspaceId, seed.workspaceName}});
    server.catalog().setProjects(
        seed.workspaceId,
        QJsonArray{StandinCatalog::project(seed.projectId, seed.projectName,
                                           QJsonObject{{QStringLiteral("color"), seed.projectColor}})});
}

} // namespace QuorvelStandin
