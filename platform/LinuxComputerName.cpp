/*
 * Finds the computer's display name in a machine-info file, or else takes the system's host name.
 * localizedName reads at most 64 KiB and prettyHostname decodes the value. Blank text counts as no
 * name in both places.
 */
#include "LinuxComputerName.h"

#include <QFile>
#include <QSysInfo>

namespace QuorvelPlatform {

namespace {

constexpr qint64 maxMachineInfoBytes = 64 * 1024;

// One shell-style value: quotes removed, backslash escapes resolved.
QString unquoted(QStringView value)
{
    QString result;
    QChar quote;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quote.isNull() && (c == u'"' || c == u'\'')) {
            quote = c;
        } else if (!quote.isNull() && c == quote) {
            // Only the kind of quote that opened a run closes it: "Lab's PC" in double quotes
            // gives Lab's PC.
            quote = QChar();
        } else if (c == u'\\' && quote != u'\'' && i + 1 < value.size()) {
            // A backslash within single quotes, or as the last character, stays in the text.
            result += value[++i];
        } else {
            result += c;
        }
    }
    return result;
}

std::optional<QString> nonEmpty(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

} // namespace

LinuxComputerName::LinuxComputerName(QString machineInfoPath) : m_machineInfoPath(std::move(machineInfoPath)) {}

std::optional<QString> LinuxComputerName::prettyHostname(const QByteArray& machineInfo)
{
    std::optional<QString> found;
    const QString text = QString::fromUtf8(machineInfo);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (!line.startsWith(u"PRETTY_HOSTNAME=")) continue;
        // A later assignment replaces an earlier one, and a blank one clears it.
        found = nonEmpty(unquoted(line.mid(qsizetype(sizeof("PRETTY_HOSTNAME=") - 1))));
    }
    return found;
}

std::optional<QString> LinuxComputerName::localizedName() const
{
    QFile file(m_machineInfoPath);
    if (file.open(QIODevice::ReadOnly)) {
        if (auto pretty = prettyHostname(file.read(maxMachineInfoBytes))) return pretty;
    }
    return nonEmpty(QSysInfo::machineHostName());
}

} // namespace QuorvelPlatform
