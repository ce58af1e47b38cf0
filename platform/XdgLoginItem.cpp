/*
 * Turns opening at login on and off by writing or removing a desktop entry, and reads the state
 * back from that file each time, so changes made by other programs count. The program's path
 * passes through two layers on its way into Exec: quoting for the command line, then escaping as a
 * string value. execArguments undoes them in the reverse order.
 */
#include "XdgLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>


namespace QuorvelPlatform {

namespace {

// A string value of a desktop entry as written: "\" and the control
// characters escaped.
QString escapeValue(const QString& text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\t': out += u"\\t"; break;
        case u'\r': out += u"\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses escapeValue and also reads "\s" as a space. An unknown escape keeps its backslash, as
// does a lone one at the end.
QString unescapeValue(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i].unicode()) {
        case u's': out += u' '; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'\\': out += u'\\'; break;
        default: out += u'\\'; out += text[i];
        }
    }
    return out;
}

} // namespace

XdgLoginItem::XdgLoginItem(QString appId, QString appName, QString program, QString configFolder)
    : m_appId(std::move(appId)), m_appName(std::move(appName)), m_program(std::move(program)),
      m_configFolder(std::move(configFolder))
{
    if (m_configFolder.isEmpty())
        m_configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString XdgLoginItem::filePath() const
{
    return m_configFolder + QStringLiteral("/autostart/") + m_appId + QStringLiteral(".desktop");
}

std::optional<QString> XdgLoginItem::setEnabled(bool enabled)
{
    const QString path = filePath();
    if (!enabled) {
        // exists() follows links and is false for a dangling one, so the link itself is checked
        // too; otherwise it would be left in place and reported as removed.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return std::nullopt;
        QFile file(path);
        if (file.remove()) return std::nullopt;
        return QStringLiteral("Couldn't remove %1: %2").arg(path, file.errorString());
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return QStringLiteral("Couldn't create the folder %1.").arg(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString());
    // Both values go into one arg() call, so a "%2" inside the app's name is not taken for a
    // placeholder.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(escapeValue(m_appName), execValue(m_program));
    file.write(entry.toUtf8());
    // commit() also fails when an earlier write did, so the write's result needs no check of its
    // own. Until it succeeds, an existing file stays as it was.
    if (!file.commit()) return QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

bool XdgLoginItem::status() const
{
    const QString path = filePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Keys of other groups, such as actions, must not decide the state.
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) continue;
        // Only the exact lower-case "true" turns the entry off; spaces around the key and the
        // value are ignored.
        if (line.left(equals).trimmed() == u"Hidden" && line.mid(equals + 1).trimmed() == u"true") return false;
    }
    return true;
}

// Quotes first and escapes last, so a backslash added by quoting is itself doubled: a$b becomes
// "a\$b" in quotes, then "a\\$b" in the file. One backslash in the path ends up as four.
QString XdgLoginItem::execValue(const QString& program)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // A literal "%" is "%%" (field codes), then the whole is a string value.
    quoted.replace(u'%', QStringLiteral("%%"));
    return escapeValue(quoted);
}

// Undoes the string escapes over the whole value, then splits at spaces outside quotes. For a
// value made by execValue this gives back the program as a single argument.
QStringList XdgLoginItem::execArguments(const QString& value)
{
    const QString text = unescapeValue(value);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Tested before the quote state, so "%%" becomes "%" inside and outside quotes. A single
        // "%" is kept as it stands.
        if (c == u'%' && i + 1 < text.size() && text[i + 1] == u'%') {
            current += u'%';
            inArgument = true;
            ++i;
        } else if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < text.size()) {
                current += text[++i];
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            // Set at the opening quote, so that "" yields an empty argument.
            inArgument = true;
        } else if (c == u' ') {
            // Several spaces in a row add no empty arguments.
            if (inArgument) arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no space after it; one whose quote is never closed is also added here.
    if (inArgument) arguments.append(current);
    return arguments;
}

} // namespace QuorvelPlatform
