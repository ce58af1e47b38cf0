#pragma once

// The privacy fixture's agent logs (tests/fixtures/agentlogs-privacy) laid
// under a home folder with their times an hour before a given moment, the
// repositories they worked in, and what a recorded request sent. Texts that
// must never leave the computer end in "CANARY…"; the first lines of first
// prompts (TITLECANARY…) may, as titles, when titles are shared.

#include "Coding/Instant.h"
#include "standin/StandinServer.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace PrivacyLogs {

inline const QStringList titleCanaries{"TITLECANARYCLAUDE", "TITLECANARYCODEX", "TITLECANARYCOPILOT", "TITLECANARYIDE"};
inline const QStringList otherCanaries{"LATERLINECANARYCLAUDE", "LATERLINECANARYCODEX", "LATERLINECANARYCOPILOT",
                                       // the IDE's markup before a prompt: the file it has open, the selection
                                       "IDEFILECANARY", "IDESELECTIONCANARY", "ide_opened_file", "ide_selection",
                                       "LATERLINECANARYIDE",
                                       "LATERPROMPTCANARYCLAUDE", "LATERPROMPTCANARYCODEX",
                                       "LATERPROMPTCANARYCOPILOT", "IGNTITLECANARY", "IGNLATERCANARY",
                                       "IGNFOLDERCANARY", "IGNREMOTECANARY", "IGNBRANCHCANARY", "HOMEUSERCANARY",
                                       // secrets pasted into a first line: the title leaves with them masked
                                       "SECRETCANARY", "KEYCANARY"};
// The remote of the repository the tests ignore.
inline const QString ignoredRemote = QStringLiteral("git@codehost.example:team/IGNREMOTECANARY.git");
// The remote of the repository the logs' other sessions worked in.
inline const QString openRemote = QStringLiteral("git@codehost.example:team/openrepo.git");

inline QString isoMillisText(QuorvelAPI::Instant t)
{
    return QDateTime::fromMSecsSinceEpoch(t.flooredMillis(), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

inline void writeText(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(mode)) << path.toStdString();
    f.write(bytes);
}

// The session started from an IDE, and its title as it may leave.
inline const QString ideSession = QStringLiteral("claude:aaaaaaaa-0000-4000-8000-000000000005");
inline const QString ideTitle = QStringLiteral("TITLECANARYIDE read plan.md");

// The uploaded sessions of a request, by session id; none when it uploads none.
inline QMap<QString, QJsonObject> uploadedSessions(const QuorvelStandin::RecordedRequest& request)
{
    QMap<QString, QJsonObject> sessions;
    if (request.method != "PUT" || !request.path.endsWith("/agent-activity/sessions")) return sessions;
    for (const QJsonValue& v : QJsonDocument::fromJson(request.body).object().value(QStringLiteral("sessions")).toArray())
        sessions.insert(v.toObject().value(QStringLiteral("sessionId")).toString(), v.toObject());
    return sessions;
}

// Every text of an uploaded session that could name a place on the
// computer holds no path: its title and its repository's name hold neither
// "/" nor "\\", and no branch begins with "/" or "~" or holds "\\" or "..".
inline void expectNoPath(const QJsonObject& session)
{
    const QString id = session.value(QStringLiteral("sessionId")).toString();
    for (const QString& text : {session.value(QStringLiteral("title")).toString(),
                                session.value(QStringLiteral("repository")).toObject().value(QStringLiteral("name")).toString()}) {
        EXPECT_FALSE(text.contains(u'/') || text.contains(u'\\')) << text.toStdString() << " of " << id.toStdString();
    }
    for (const QJsonValue& branch : session.value(QStringLiteral("branches")).toArray()) {
        const QString name = branch.toString();
        EXPECT_FALSE(name.startsWith(u'/') || name.startsWith(u'~') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
            << name.toStdString() << " of " << id.toStdString();
    }
}

// Everything of a request as it went out, and the same with every
// session's "title" value left out.
struct Sent {
    QString whole;
    QString withoutTitles;
};

inline Sent sentText(const QuorvelStandin::RecordedRequest& request)
{
    QString head = QString::fromUtf8(request.requestLine) + u'\n';
    for (const auto& [name, value] : request.headers) head += QString::fromUtf8(name + ": " + value) + u'\n';
    Sent sent{head + QString::fromUtf8(request.body), head};
    QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (body.contains(QStringLiteral("sessions"))) {
        QJsonArray sessions;
        for (const QJsonValue& v : body.value(QStringLiteral("sessions")).toArray()) {
            QJsonObject session = v.toObject();
            session.remove(QStringLiteral("title"));
            sessions.append(session);
        }
        body.insert(QStringLiteral("sessions"), sessions);
        sent.withoutTitles += QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    } else {
        sent.withoutTitles += QString::fromUtf8(request.body);
    }
    return sent;
}

// A checkout under the home folder, with an origin when `remote` is given.
inline void repository(const QString& home, const char* relative, const std::optional<QString>& remote)
{
    const QString git = home + u'/' + QLatin1String(relative) + QStringLiteral("/.git");
    writeText(git + QStringLiteral("/HEAD"), "ref: refs/heads/main\n");
    QByteArray config = "[core]\n\trepositoryformatversion = 0\n";
    if (remote) config += "[remote \"origin\"]\n\turl = " + remote->toUtf8() + "\n";
    writeText(git + QStringLiteral("/config"), config);
}

// The fixture logs under `home`, their times from `t0` on, with the three
// repositories they name; answers the Codex log's path.
inline QString copyLogs(const QString& home, QuorvelAPI::Instant t0)
{
    QString codexLog;
    const QString from = QStringLiteral(QUORVEL_FIXTURES_DIR "/agentlogs-privacy");
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(t0.flooredMillis(), Qt::UTC);
    const auto fill = [&](QString text) {
        text.replace(QStringLiteral("@HOME@"), home);
        text.replace(QStringLiteral("@Y@"), day.toString(QStringLiteral("yyyy")));
        text.replace(QStringLiteral("@M@"), day.toString(QStringLiteral("MM")));
        text.replace(QStringLiteral("@D@"), day.toString(QStringLiteral("dd")));
        text.replace(QStringLiteral("@STAMP@"), day.toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")));
        static const QRegularExpression times(QStringLiteral("@T(\\d+)@"));
        QString out;
        qsizetype last = 0;
        for (auto it = times.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out += text.mid(last, m.capturedStart() - last) + isoMillisText(*t0.addingSeconds(m.captured(1).toDouble()));
            last = m.capturedEnd();
        }
        return out + text.mid(last);
    };
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String("README.md"))) continue;
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString target = home + u'/' + fill(QDir(from).relativeFilePath(path));
        writeText(target, fill(QString::fromUtf8(in.readAll())).toUtf8());
        if (target.contains(QStringLiteral("/.codex/"))) codexLog = target;
    }
    repository(home, "work/openrepo", openRemote);
    repository(home, "work/IGNFOLDERCANARY", ignoredRemote);
    repository(home, "plainrepo", std::nullopt);
    return codexLog;
}

// A Codex prompt and the start of its task at `at`, as lines to append.
inline QByteArray codexPrompt(QuorvelAPI::Instant at, const QString& text = QStringLiteral("next"))
{
    return QStringLiteral(R"({"timestamp":"%1","type":"event_msg","payload":{"type":"user_message","message":"%2","images":[]}})"
                          "\n"
                          R"({"timestamp":"%1","type":"event_msg","payload":{"type":"task_started"}})"
                          "\n")
        .arg(isoMillisText(at), text)
        .toUtf8();
}

} // namespace PrivacyLogs
