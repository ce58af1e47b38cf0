/*
 * Joins a platform prefix to the trimmed computer name and cuts the result by grapheme clusters,
 * so the prefix counts towards the limit.
 */
#include "Time/DeviceName.h"

#include "ComputerName.h"

#include <QTextBoundaryFinder>

namespace QuorvelKit::DeviceName {

namespace {

#ifdef Q_OS_MACOS
constexpr auto prefix = u"Mac app on ";
constexpr auto noName = u"a Mac";
#else
constexpr auto prefix = u"Linux app on ";
constexpr auto noName = u"a Linux computer";
#endif

// The first `count` grapheme clusters of `text`.
QString firstCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 once it is past the end, so a text shorter than `count` comes back
        // whole.
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

} // namespace

QString make(const std::optional<QString>& computerName)
{
    QString name = computerName ? computerName->trimmed() : QString();
    // A missing name and one made up of whitespace are both empty by now and take the fallback.
    if (name.isEmpty()) name = QString::fromUtf16(noName);
    return firstCharacters(QString::fromUtf16(prefix) + name, maxCharacters);
}

QString current(const QuorvelPlatform::ComputerName& computer) { return make(computer.localizedName()); }

} // namespace QuorvelKit::DeviceName
