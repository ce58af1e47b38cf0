/*
 * Tells whether two coding agents on this computer are set up to use a given server's MCP
 * endpoint. For each agent it locates the configuration file from the home folder and an
 * environment variable, reads it, takes the URL of one named server entry and compares it with the
 * expected endpoint after normalizing both. A missing file, malformed content and a different URL
 * all give the same answer, not connected. The files are only read. A separate helper turns
 * terminal output into plain lines of text.
 */
#include "AgentConnections/AgentConnections.h"

#include "Support/Trimming.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>

#include <toml++/toml.h>

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace QuorvelKit::AgentConnections {

namespace {

// A configuration file larger than this is not read.
constexpr qint64 maxFileBytes = qint64(256) << 20;

// The whole content of a regular file, or none. Opened without blocking, so
// a FIFO or device put in the file's place cannot hold the reader.
std::optional<QByteArray> readRegularFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> result;
    // The check is made on the open descriptor, not the path, so it describes the very file that
    // is read below.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxFileBytes) {
        QByteArray bytes;
        bytes.reserve(qsizetype(info.st_size));
        char buffer[65536];
        bool failed = false;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                // The file may grow after its size was taken, so the limit is checked again for
                // each chunk. Passing it gives none, never a shortened content that might still
                // parse.
                if (bytes.size() + n > maxFileBytes) {
                    failed = true;
                    break;
                }
                bytes.append(buffer, n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                failed = true;
                break;
            }
        }
        if (!failed) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

QString variable(const QProcessEnvironment& environment, QLatin1String name)
{
    return environment.value(QString(name));
}

QString absolutePath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

QString withoutTrailingSlashes(QString path)
{
    while (path.endsWith(u'/')) path.chop(1);
    return path;
}

} // namespace

QUrl mcpEndpoint(const QUrl& server)
{
    QUrl endpoint = server;
    endpoint.setQuery(QString());
    endpoint.setFragment(QString());
    // The path is taken and set in encoded form; the default mode of setPath would encode the
    // percent signs again and turn "%20" into "%2520". The path "/api/" becomes "/api/mcp", and an
    // empty path becomes "/mcp".
    endpoint.setPath(withoutTrailingSlashes(server.path(QUrl::FullyEncoded)) + QStringLiteral("/mcp"),
                     QUrl::TolerantMode);
    return endpoint;
}

QString endpointText(const QUrl& endpoint) { return endpoint.toString(QUrl::FullyEncoded); }

// Brings URLs that differ only in outer white space, the case of scheme and host, or slashes at
// the end of the path to one text. The case of the path, the query and the fragment still count:
// "/mcp/" equals "/mcp", but "/MCP" does not.
std::optional<QString> normalizedURL(const QString& text)
{
    QUrl url(trimmingWhitespace(text), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    if (!url.scheme().isEmpty()) url.setScheme(url.scheme().toLower());
    const QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty()) url.setHost(host.toLower(), QUrl::TolerantMode);
    url.setPath(withoutTrailingSlashes(url.path(QUrl::FullyEncoded)), QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    QString result = url.toString(QUrl::FullyEncoded);
    if (result.isEmpty()) return std::nullopt;
    return result;
}

bool sameEndpoint(const std::optional<QString>& configured, const QUrl& expected)
{
    if (!configured) return false;
    const auto have = normalizedURL(*configured);
    const auto want = normalizedURL(endpointText(expected));
    // Two URLs that cannot be normalized do not count as equal; both must have a value first.
    return have && want && *have == *want;
}

QString claudeFile(const QString& home, const QProcessEnvironment& environment)
{
    const QString configured = variable(environment, claudeConfigDirVariable);
    const QString folder = configured.isEmpty() ? home + QStringLiteral("/.claude") : absolutePath(configured);
    const QString older = folder + QStringLiteral("/.config.json");
    // An existing ".config.json" wins over ".claude.json". Without the variable, the first is
    // looked for in "/home/u/.claude" but the second lies directly in "/home/u"; with the variable
    // set, both are in the configured folder. A variable set to an empty text counts as unset.
    if (QFileInfo::exists(older)) return older;
    return (configured.isEmpty() ? home : folder) + QStringLiteral("/.claude.json");
}

std::optional<QString> claudeURL(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue servers = document.object().value(QStringLiteral("mcpServers"));
    if (!servers.isObject()) return std::nullopt;
    const QJsonValue entry = servers.toObject().value(QString(serverName));
    if (!entry.isObject()) return std::nullopt;
    const QJsonObject fields = entry.toObject();
    const QJsonValue type = fields.value(QStringLiteral("type"));
    // An entry without a type is accepted; one that names another transport, such as "sse", is not
    // a match even if its URL is right.
    if (type.isString() && type.toString() != QStringLiteral("http")) return std::nullopt;
    const QJsonValue url = fields.value(QStringLiteral("url"));
    if (!url.isString()) return std::nullopt;
    return url.toString();
}

bool claudeConnection(const QString& file, const QUrl& endpoint)
{
    const auto bytes = readRegularFile(file);
    return bytes && sameEndpoint(claudeURL(*bytes), endpoint);
}

QString codexHome(const QString& home, const QProcessEnvironment& environment)
{
    const QString configured = variable(environment, codexHomeVariable);
    return configured.isEmpty() ? home + QStringLiteral("/.codex") : absolutePath(configured);
}

std::optional<QString> codexURL(const QByteArray& toml)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(toml); // converting decodes: only then is an error known
    Q_UNUSED(text)
    if (decoder.hasError()) return std::nullopt;
    try {
        const toml::table document = toml::parse(std::string_view(toml.constData(), size_t(toml.size())));
        // Looking up a missing table or key gives an empty view instead of throwing, so the chain
        // needs no check at each step and as_string then returns null.
        const toml::node_view url = document[std::string_view("mcp_servers")][std::string_view("quorvel")]
                                            [std::string_view("url")];
        if (const auto* value = url.as_string()) return QString::fromStdString(value->get());
    } catch (const toml::parse_error&) {
    }
    return std::nullopt;
}

bool codexConnection(const QString& codexHome, const QUrl& endpoint)
{
    const auto bytes = readRegularFile(codexHome + QStringLiteral("/config.toml"));
    return bytes && sameEndpoint(codexURL(*bytes), endpoint);
}

QString stripTerminalEscapes(const QString& text)
{
    // Operating-system commands (titles, hyperlinks), then control sequences.
    thread_local const QRegularExpression command(QStringLiteral("\\x1b\\][^\\x07\\x1b]*(\\x07|\\x1b\\\\)"));
    thread_local const QRegularExpression control(QStringLiteral("\\x1b\\[[0-9;?]*[ -/]*[@-~]"));
    QString cleaned = text;
    // Whole sequences must go before the control characters below. If the escape character were
    // removed first, the rest of a colour code, such as "[32m", would stay behind as text.
    cleaned.remove(command);
    cleaned.remove(control);
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone carriage return, with which programs redraw a progress line, starts a new line:
    // "10%\r20%" gives two lines.
    cleaned.replace(u'\r', u'\n');
    cleaned.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n'; });
    QStringList kept;
    for (const QString& line : cleaned.split(u'\n')) {
        const QString trimmed = trimmingWhitespace(line);
        // Blank lines are dropped, so output without any visible text gives an empty result.
        if (!trimmed.isEmpty()) kept.append(trimmed);
    }
    return kept.join(u'\n');
}

} // namespace QuorvelKit::AgentConnections
