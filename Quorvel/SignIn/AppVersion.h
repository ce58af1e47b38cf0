#pragma once

#include <QString>

class QVariant;

namespace Quorvel {

// The app's version as the settings show it: the short version, a space and
// the build in parentheses ("2.4.1 (731)"). A value that is missing or not a
// text reads "?".
QString appVersionString(const QVariant& shortVersion, const QVariant& build);

// The version of this app, from its information keys
// "CFBundleShortVersionString" and "CFBundleVersion".
QString appVersionString();

} // namespace Quorvel
