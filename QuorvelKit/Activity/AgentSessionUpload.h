#pragma once

#include "Activity/AgentSource.h"
#include "Coding/Record.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace QuorvelKit {

struct ActivityRepository;
struct AgentSession;

// The summary of one agent session as this app uploads it. The facade sends
// it as the REST record of the same name (QuorvelAPI::AgentSessionUpload),
// whose keys spell "sessionId" and "parentSessionId"; the keys here belong to
// this value and its digest alone.
struct AgentSessionUpload {
    struct Repository {
        QString identity; // the repository's keyed identity, opaque and sent as it is
        QString name;     // display name, at most 200 UTF-16 units

        static constexpr auto fields()
        {
            using S = Repository;
            return std::tuple{QuorvelAPI::field("identity", &S::identity), QuorvelAPI::field("name", &S::name)};
        }
        QUORVEL_RECORD(Repository)
    };
    // Milliseconds since 1970 of a run's first and last event.
    struct Run {
        qint64 start = 0;
        qint64 end = 0;

        static constexpr auto fields()
        {
            using S = Run;
            return std::tuple{QuorvelAPI::field("start", &S::start), QuorvelAPI::field("end", &S::end)};
        }
        QUORVEL_RECORD(Run)
    };

    AgentSource source = AgentSource::claude;
    QString sessionID;
    std::optional<QString> parentSessionID;
    std::optional<Repository> repository;
    std::optional<QString> title;
    std::vector<QString> branches;
    std::vector<qint64> touches; // milliseconds since 1970, in time order
    std::vector<Run> runs;       // in time order
    qint64 parserVersion = 0;    // within the signed 32-bit range when sent

    static constexpr qint64 currentParserVersion = 2;
    static constexpr qsizetype textLimit = 200;  // title and repository name, in UTF-16 units
    static constexpr qsizetype branchLimit = 50;
    static constexpr qsizetype branchLength = 255;
    static constexpr double runGap = 180;        // seconds; a longer quiet spell ends a run

    // The summary of a session: pure, never fails. An ignored repository
    // gives neither parent, repository, title, branches nor runs, and a
    // sub-agent session of one no touches either.
    static AgentSessionUpload init(const AgentSession& session, const ActivityRepository& repository, bool titles,
                                   bool ignored);

    // 24 lower-case hex digits: the first 12 bytes of the SHA-256 of the
    // compact JSON form with sorted keys and "\/" for "/". The upload state
    // file keeps these, so the bytes hashed must not change.
    QString digest() const;

    // The JSON form (the digest's bytes).
    QByteArray json() const;
    // Throws QuorvelAPI::DecodingError when a required key is missing.
    static AgentSessionUpload fromJson(const QByteArray& json);

    // Milliseconds of microseconds, halves away from zero.
    static qint64 millisecondsOf(qint64 micros);
    // While longer than `limit` UTF-16 units, the last user-perceived
    // character is removed.
    static QString clipped(const QString& text, qsizetype limit = textLimit);
    // A title as it may leave the computer: a title is often the first line
    // of a prompt, and a prompt may hold a pasted secret. The value of a
    // "NAME=value" or "NAME: value" whose name says key, token, secret,
    // password or credential, and every run that looks like a token (20 or
    // more letters, digits, "_", "-" and "+" mixing upper and lower case
    // with three digits or more; 32 or more hexadecimal digits; 40 or more
    // letters and digits with both), become `maskedText`.
    static QString maskingSecrets(const QString& title);
    // A title as it may leave the computer: no folder path goes, whatever the
    // prompt named. A word (between white space, quotes, brackets, commas,
    // semicolons and bars, without the sentence's ".", ":", "!" or "?" after
    // it) is a path when it begins with "~/", "~name/", "./", "../", "file:",
    // a drive (C: and a slash or backslash) or two backslashes, when it
    // begins with a slash and names two or more, or when it
    // names three or more with slashes or backslashes between them, or two
    // of which the last is a file's ("docs/plan.md"); a web address is not.
    // A path becomes its file's name ("plan.md"), or `maskedText` when it
    // ends in a folder.
    static QString maskingPaths(const QString& title);
    static inline const QString maskedText = QStringLiteral("<hidden>");

    static constexpr auto fields()
    {
        using S = AgentSessionUpload;
        return std::tuple{QuorvelAPI::field("source", &S::source),
                          QuorvelAPI::field("sessionID", &S::sessionID),
                          QuorvelAPI::field("parentSessionID", &S::parentSessionID),
                          QuorvelAPI::field("repository", &S::repository),
                          QuorvelAPI::field("title", &S::title),
                          QuorvelAPI::field("branches", &S::branches),
                          QuorvelAPI::field("touches", &S::touches),
                          QuorvelAPI::field("runs", &S::runs),
                          QuorvelAPI::field("parserVersion", &S::parserVersion)};
    }
    QUORVEL_RECORD(AgentSessionUpload)
};

// The server refused the sessions of an upload request.
struct ActivityUploadRejected : std::exception {
    const char* what() const noexcept override { return "The server refused the uploaded sessions."; }
};

} // namespace QuorvelKit
