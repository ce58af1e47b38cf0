#include "Auth/AppVersion.h"

#include "AppInfo.h"

#include <QVariant>

namespace Quorvel {

namespace {

QString textOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) return QStringLiteral("?");
    return value.toString();
}

} // namespace

QString appVersionString(const QVariant& shortVersion, const QVariant& build)
{
    return textOf(shortVersion) + QStringLiteral(" (") + textOf(build) + QLatin1Char(')');
}

QString appVersionString()
{
    return appVersionString(QuorvelPlatform::AppInfo::value(QStringLiteral("CFBundleShortVersionString")),
                            QuorvelPlatform::AppInfo::value(QStringLiteral("CFBundleVersion")));
}

} // namespace Quorvel
