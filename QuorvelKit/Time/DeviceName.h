#pragma once

#include <QString>

#include <optional>

namespace QuorvelPlatform {
class ComputerName;
}

namespace QuorvelKit {

// The device name sent with every sign-in and registration:
// "Linux app on " + the computer's name ("Mac app on " on macOS), at most
// `maxCharacters` user-perceived characters.
namespace DeviceName {

inline constexpr qsizetype maxCharacters = 100;

QString make(const std::optional<QString>& computerName);
QString current(const QuorvelPlatform::ComputerName& computer);

} // namespace DeviceName

} // namespace QuorvelKit
