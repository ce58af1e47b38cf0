#pragma once

#include "ComputerName.h"

#include <QByteArray>

namespace QuorvelPlatform {

// systemd's pretty host name (PRETTY_HOSTNAME in /etc/machine-info), else
// the host name.
class LinuxComputerName : public ComputerName {
public:
    explicit LinuxComputerName(QString machineInfoPath = QStringLiteral("/etc/machine-info"));

    std::optional<QString> localizedName() const override;

    // The PRETTY_HOSTNAME of a machine-info text (shell-style assignments).
    static std::optional<QString> prettyHostname(const QByteArray& machineInfo);

private:
    QString m_machineInfoPath;
};

} // namespace QuorvelPlatform
