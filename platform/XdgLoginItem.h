#pragma once

#include "LoginItem.h"

#include <QStringList>

namespace QuorvelPlatform {

// An XDG autostart entry: "autostart/<app id>.desktop" in the user's
// configuration folder (XDG_CONFIG_HOME). On: the file is written whole
// (QSaveFile) with the program as its Exec. Off: the file is removed; a
// missing file is success. The app opens at login when the file is present
// and does not say Hidden=true.
class XdgLoginItem final : public LoginItem {
public:
    // `configFolder` empty: the user's configuration folder.
    XdgLoginItem(QString appId, QString appName, QString program, QString configFolder = {});

    std::optional<QString> setEnabled(bool enabled) override;
    bool status() const override;

    QString filePath() const;

    // The program as one Exec argument: quoted, with the characters that the
    // desktop-entry format reserves escaped, then escaped again as a
    // string value ("\" and "%").
    static QString execValue(const QString& program);
    // The arguments of an Exec value, as a launcher reads them.
    static QStringList execArguments(const QString& value);

private:
    QString m_appId;
    QString m_appName;
    QString m_program;
    QString m_configFolder;
};

} // namespace QuorvelPlatform
