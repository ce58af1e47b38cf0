/*
 * Prepares outside text for drawing by replacing characters that draw nothing or affect their
 * surroundings, then limiting its length. The basic function does both, the isolating one adds
 * direction isolates around that result where needed, and the quoting one wraps the isolated text
 * in turn. Characters are judged as whole code points, while the limit counts UTF-16 units and
 * cuts between clusters.
 */
#include "Support/ShownText.h"

#include "Support/UnicodeCharacters.h"

#include <QChar>
#include <QList>

namespace QuorvelKit::ShownText {

namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr char32_t zeroWidthNonJoiner = 0x200C;
constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t blackFlag = 0x1F3F4;

bool isTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

// A neighbour beside which a joiner can join: not ASCII, not a space, not
// a control.
bool joins(char32_t c)
{
    if (c < 0x80) return false;
    const QChar::Category category = QChar::category(c);
    return category != QChar::Separator_Space && category != QChar::Separator_Line
        && category != QChar::Separator_Paragraph && category != QChar::Other_Control
        && category != QChar::Other_Format;
}

// Drawn as nothing, or acting on the text around it.
bool acts(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        break;
    default:
        // Fillers that draw as blank space but are letters.
        return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x034F;
    }
    // Marks of Arabic and Syriac number signs draw themselves.
    if ((c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x08E2 || c == 0x110BD || c == 0x110CD)
        return false;
    // Unassigned code points leave the switch too but come out false here, so characters the Qt
    // tables do not know stay as they are.
    return QChar::category(c) != QChar::Other_NotAssigned;
}

QString cut(const QString& text)
{
    if (text.size() <= nameLimit) return text;
    qsizetype kept = 0;
    UnicodeCharacters::forEachCluster(text, [&](qsizetype, qsizetype end) {
        // One unit is kept free for the ellipsis, so clusters may fill 999 of the 1000 units; a
        // first cluster longer than that leaves only the ellipsis.
        if (end > nameLimit - 1) return false;
        kept = end;
        return true;
    });
    return text.first(kept) + QChar(0x2026);
}

} // namespace

QString name(QStringView text)
{
    const QList<uint> points = text.toUcs4();
    bool changes = false;
    for (qsizetype i = 0; i < points.size() && !changes; ++i) changes = acts(points[i]);
    if (!changes) return cut(text.toString());

    QList<char32_t> shown;
    shown.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        char32_t drawn = c;
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            shown.append(u' '); // a line break or tab in a name is a space on one line
            continue;
        }
        if (c == zeroWidthJoiner || c == zeroWidthNonJoiner) {
            // U+200D between two emoji stays, but between "a" and "b", or at either end of the
            // text, it is replaced.
            const bool inside = i > 0 && i + 1 < points.size() && joins(points[i - 1]) && joins(points[i + 1]);
            if (!inside) drawn = replacement;
        } else if (isTag(c)) {
            // Steps back over the run of tags to what it follows; only a black flag right before
            // the run lets them stay.
            qsizetype start = i;
            while (start > 0 && isTag(points[start - 1])) --start;
            if (!(start > 0 && points[start - 1] == blackFlag)) drawn = replacement;
        } else if (acts(c)) {
            drawn = replacement;
        }
        shown.append(drawn);
    }
    // Cut last, since replacing can shorten the text: a tag takes two UTF-16 units and U+FFFD one.
    return cut(QString::fromUcs4(shown.constData(), shown.size()));
}

QString isolated(QStringView text)
{
    const QString shown = name(text);
    // Looks at whole code points, as right-to-left letters beyond U+FFFF are surrogate pairs in
    // UTF-16.
    for (const uint c : shown.toUcs4()) {
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN)
            return QChar(0x2068) + shown + QChar(0x2069);
    }
    return shown;
}

QString quoted(QStringView text) { return QChar(0x201C) + isolated(text) + QChar(0x201D); }

} // namespace QuorvelKit::ShownText
