#pragma once

#include "Coding/Record.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace QuorvelKit {

// The coding agents whose logs are read. The name is the text form
// everywhere a source is stored or sent.
enum class AgentSource { claude, codex, copilot };

} // namespace QuorvelKit

namespace QuorvelAPI {

template<>
inline constexpr EnumTable<QuorvelKit::AgentSource> enumTable<QuorvelKit::AgentSource>{
    {QuorvelKit::AgentSource::claude, u"claude"},
    {QuorvelKit::AgentSource::codex, u"codex"},
    {QuorvelKit::AgentSource::copilot, u"copilot"},
};

} // namespace QuorvelAPI

namespace QuorvelKit {

namespace AgentSources {

inline constexpr std::array<AgentSource, 3> allCases{AgentSource::claude, AgentSource::codex, AgentSource::copilot};

inline QString name(AgentSource source) { return QuorvelAPI::enumText(source); }

// Exact, case-sensitive; any other text gives none.
inline std::optional<AgentSource> fromName(QStringView text) { return QuorvelAPI::enumValue<AgentSource>(text); }

} // namespace AgentSources

inline size_t qHash(AgentSource source, size_t seed = 0) { return ::qHash(AgentSources::name(source), seed); }

} // namespace QuorvelKit
