/*
 * Joins the app's short version and build into one display text, with "?" standing in for either
 * part that isn't a string.
 */
#include "SignIn/AppVersion.h"

#include "AppInfo.h"

#include <QVariant>

namespace Quorvel {

namespace {

QString versionText(const QVariant& value)
{
    // The type is checked first because `toString` would also convert a number: a build stored as
    // the integer 731 reads "?".
    if (value.typeId() != QMetaType::QString) return QStringLiteral("?");
    return value.toString();
}

} // namespace

QString appVersionString(const QVariant& shortVersion, const QVariant& build)
{
    return versionText(shortVersion) + QStringLiteral(" (") + versionText(build) + QLatin1Char(')');
}

QString appVersionString()
{
    return appVersionString(QuorvelPlatform::AppInfo::value(QStringLiteral("CFBundleShortVersionString")),
                            QuorvelPlatform::AppInfo::value(QStringLiteral("CFBundleVersion")));
}

} // namespace Quorvel
