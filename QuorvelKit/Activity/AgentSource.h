#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace QuorvelKit {

// The coding agents whose logs are read. The name is the text form
// everywhere a source is stored or sent.
enum class AgentSource { claude, codex, copilot };

namespace AgentSources {

inline constexpr std::array<AgentSource, 3> allCases{AgentSource::claude, AgentSource::codex, AgentSource::copilot};

inline QString name(AgentSource source)
{
    switch (source) {
    case AgentSource::claude: return QStringLiteral("claude");
    case AgentSource::codex: return QStringLiteral("codex");
    case AgentSource::copilot: return QStringLiteral("copilot");
    }
    return QString();
}

// Exact, case-sensitive; any other text gives none.
inline std::optional<AgentSource> fromName(QStringView text)
{
    for (const AgentSource source : allCases) {
        if (text == name(source)) return source;
    }
    return std::nullopt;
}

} // namespace AgentSources

inline size_t qHash(AgentSource source, size_t seed = 0) { return ::qHash(AgentSources::name(source), seed); }

} // namespace QuorvelKit
