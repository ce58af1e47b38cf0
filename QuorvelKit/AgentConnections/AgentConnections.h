#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QUrl>

#include <optional>

class QProcessEnvironment;

// How the coding agents Claude Code and Codex record the MCP servers they
// talk to: the app's MCP endpoint for a server address, whether an agent's
// configuration file already holds the app's server with that endpoint, and
// the cleaning of the text their command-line tools print. The agents' files
// are only read, never written; each check reads its file anew, and any
// failure to read or understand a file answers "not connected". Stateless:
// every member is safe on any thread.
namespace QuorvelKit::AgentConnections {

// The name the app's MCP server is registered under with both agents.
inline constexpr QLatin1String serverName("quorvel");

// The variables of the user's login shell that move the agents' files.
inline constexpr QLatin1String claudeConfigDirVariable("CLAUDE_CONFIG_DIR");
inline constexpr QLatin1String codexHomeVariable("CODEX_HOME");

// The server's MCP endpoint: the address's path without its trailing "/"
// characters, followed by "/mcp"; query and fragment dropped. Scheme, user,
// host and port stay as they are.
QUrl mcpEndpoint(const QUrl& server);
// The endpoint as the agents are given it and the user copies it: the fully
// encoded text, ASCII only.
QString endpointText(const QUrl& endpoint);

// The comparable form of a URL text: trimmed of spaces and tabs, scheme and
// host in lower case, the path without trailing "/" characters, everything
// else as written (percent escapes are never decoded). None when the text is
// not a URL.
std::optional<QString> normalizedURL(const QString& text);
// Whether the configured URL text names the expected endpoint.
bool sameEndpoint(const std::optional<QString>& configured, const QUrl& expected);

// The file Claude Code keeps its user-level MCP servers in: in its
// configuration folder ($CLAUDE_CONFIG_DIR when the login shell sets it, else
// the home's ".claude") the older ".config.json" when that file exists;
// otherwise ".claude.json" in $CLAUDE_CONFIG_DIR, else in the home folder.
// `environment` holds the login shell's variables; an empty value counts as
// unset, a relative one is taken from the app's current folder.
QString claudeFile(const QString& home, const QProcessEnvironment& environment);
// The URL of the app's server in a Claude Code user file: the top level's
// "mcpServers" → "quorvel" object, whose "type" (taken as "http" when absent
// or not text) is exactly "http", and whose "url" is text. None otherwise,
// and when the bytes are not a JSON object.
std::optional<QString> claudeURL(const QByteArray& json);
// Whether that file holds the app's server with the endpoint.
bool claudeConnection(const QString& file, const QUrl& endpoint);

// Codex's home folder: $CODEX_HOME when set and not empty, else the home's
// ".codex".
QString codexHome(const QString& home, const QProcessEnvironment& environment);
// The URL of the app's server in Codex's "config.toml": the text value of
// "url" in the table "mcp_servers" → "quorvel", written in any form TOML
// allows (a table header, an inline table, dotted keys). None when the bytes
// are not UTF-8, do not parse as TOML, or hold no such text.
std::optional<QString> codexURL(const QByteArray& toml);
// Whether the "config.toml" in that Codex home holds the app's server with
// the endpoint.
bool codexConnection(const QString& codexHome, const QUrl& endpoint);

// Tool output cleaned for display: operating-system commands and control
// sequences removed, carriage returns made line breaks, other control
// characters (but tabs and line feeds) removed, each line trimmed of spaces
// and tabs, empty lines dropped, the rest joined with line feeds.
QString stripTerminalEscapes(const QString& text);

} // namespace QuorvelKit::AgentConnections
