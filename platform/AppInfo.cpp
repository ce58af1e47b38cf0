/*
 * Looks a key up in the environment first and in a built-in JSON object second; the object is
 * parsed on first use and then kept, while the environment is asked on each call.
 */
#include "AppInfo.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvelPlatform::AppInfo {

namespace {

// The built values, read once from the resource the build configures.
const QJsonObject& builtValues()
{
    static const QJsonObject values = [] {
        QFile file(QStringLiteral(":/QuorvelPlatform/AppInfo.json"));
        // A resource that can't be opened gives an empty object, so each built lookup then yields
        // an invalid QVariant.
        if (!file.open(QIODevice::ReadOnly)) return QJsonObject{};
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return values;
}

} // namespace

QVariant value(const QString& key)
{
    if (isOverridden(key)) return qEnvironmentVariable(key.toLocal8Bit().constData());
    return builtValue(key);
}

QVariant builtValue(const QString& key)
{
    const auto found = builtValues().constFind(key);
    if (found == builtValues().constEnd()) return {};
    return found->toVariant();
}

bool isOverridden(const QString& key) { return qEnvironmentVariableIsSet(key.toLocal8Bit().constData()); }

} // namespace QuorvelPlatform::AppInfo
