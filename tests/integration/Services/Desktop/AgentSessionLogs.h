#pragma once

// Agent work as the agents leave it on disk: git checkouts with an origin,
// and sessions written where the agent keeps its logs.

#include "integration/Services/Desktop/DesktopHarness.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace DesktopTesting {

// A checkout in the folder `parent`/`folder` on branch main whose origin is
// example.com/acme/<repository> (the folder's name when none is given).
inline QString makeCheckout(const QString& parent, const QString& folder, const QString& repository = {})
{
    const QString root = parent + u'/' + folder;
    QDir().mkpath(root + QStringLiteral("/.git"));
    QFile head(root + QStringLiteral("/.git/HEAD"));
    head.open(QIODevice::WriteOnly);
    head.write("ref: refs/heads/main\n");
    QFile config(root + QStringLiteral("/.git/config"));
    config.open(QIODevice::WriteOnly);
    config.write("[core]\n\tbare = false\n[remote \"origin\"]\n\turl = https://example.com/acme/"
                 + (repository.isEmpty() ? folder : repository).toUtf8() + ".git\n");
    return root;
}

// One Claude Code session working in `folder` from `from` to `to`, a prompt
// and an answer every two minutes (each saying `text`), written in the
// agent's folder of projects `projects` (~/.claude/projects under a home
// folder). With `onePrompt`, only the first line is the user's: the agent
// answers every two minutes after it.
inline void writeClaudeSession(const QString& projects, const QString& folder, Instant from, Instant to,
                               const QString& text = QStringLiteral("Next step"), bool onePrompt = false)
{
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString encoded = folder;
    encoded.replace(u'/', u'-');
    const QString dir = projects + u'/' + encoded;
    QDir().mkpath(dir);
    QFile file(dir + u'/' + session + QStringLiteral(".jsonl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    int n = 0;
    for (Instant at = from; at <= to; at = *at.addingSeconds(120), ++n) {
        const bool user = onePrompt ? n == 0 : n % 2 == 0;
        const QJsonObject message =
            user ? QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                               {QStringLiteral("content"), text}}
                 : QJsonObject{{QStringLiteral("id"), QStringLiteral("msg_%1").arg(n)},
                               {QStringLiteral("type"), QStringLiteral("message")},
                               {QStringLiteral("role"), QStringLiteral("assistant")},
                               {QStringLiteral("model"), QStringLiteral("claude-sonnet-4-5")},
                               {QStringLiteral("content"),
                                QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                       {QStringLiteral("text"), QStringLiteral("Done.")}}}}};
        const QJsonObject line{{QStringLiteral("parentUuid"), QJsonValue()},
                               {QStringLiteral("isSidechain"), false},
                               {QStringLiteral("userType"), QStringLiteral("external")},
                               {QStringLiteral("cwd"), folder},
                               {QStringLiteral("sessionId"), session},
                               {QStringLiteral("version"), QStringLiteral("2.0.1")},
                               {QStringLiteral("gitBranch"), QStringLiteral("main")},
                               {QStringLiteral("type"), user ? QStringLiteral("user") : QStringLiteral("assistant")},
                               {QStringLiteral("message"), message},
                               {QStringLiteral("uuid"), QStringLiteral("u-%1").arg(n)},
                               {QStringLiteral("timestamp"), isoText(at)}};
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
    // Written when the session ended: older logs are not read for that day.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(to.flooredMillis(), Qt::UTC), QFileDevice::FileModificationTime);
}

// The same session written where the agent keeps its logs under `logs`, a
// root of agents' folders (claude/, codex/, copilot/).
inline void writeSession(const QString& logs, const QString& folder, Instant from, Instant to,
                         const QString& text = QStringLiteral("Next step"))
{
    writeClaudeSession(logs + QStringLiteral("/claude/projects"), folder, from, to, text);
}

// A temporary folder of agent logs and two checkouts the agents work in:
// "web" and one whose folder name is markup (origin example.com/acme/api).
class AgentLogFolders {
public:
    AgentLogFolders()
        : web(makeCheckout(m_folders.path() + QStringLiteral("/src"), QStringLiteral("web")))
        , api(makeCheckout(m_folders.path() + QStringLiteral("/src"), apiName, QStringLiteral("api")))
    {
    }
    // Where the agents keep their logs (claude/, codex/, copilot/).
    QString logs() const { return m_folders.path() + QStringLiteral("/logs"); }
    // The agents worked in `folder` from `from` to `to`.
    void work(const QString& folder, Instant from, Instant to, const QString& text = QStringLiteral("<b>Fix</b> it"))
    {
        writeSession(logs(), folder, from, to, text);
    }

    // The api checkout's folder name, which the app shows as the repository's.
    static inline const QString apiName = QStringLiteral("<img src=x>api &amp; \"co\"");

private:
    QTemporaryDir m_folders;

public:
    const QString web;
    const QString api;
};

} // namespace DesktopTesting
