#pragma once

#include <QString>
#include <QVariant>

// The app's information keys, fixed when the app is built: "QuorvelServerURL",
// "QuorvelWebURL" and "QuorvelFormerServerURLs" (and later keys of the same
// kind). The build writes them into a JSON resource; an environment variable
// named as the key overrides the built value with its text (tests, scripts/run).
namespace QuorvelPlatform::AppInfo {

// The key's value as built (a JSON text, number, bool, list or object keeps its
// kind), or the environment's text; an invalid QVariant when neither has it.
QVariant value(const QString& key);

// The key's value as built, whatever the environment says.
QVariant builtValue(const QString& key);

// Whether the environment overrides the key.
bool isOverridden(const QString& key);

} // namespace QuorvelPlatform::AppInfo
