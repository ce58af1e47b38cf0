#include "Kit/StyledText.h"

namespace Quorvel {

QString styledTextPiece(const QString& text)
{
    // Qt's styled-text reader decodes these four entities (and &nbsp;).
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': escaped += QLatin1String("&amp;"); break;
        case u'<': escaped += QLatin1String("&lt;"); break;
        case u'>': escaped += QLatin1String("&gt;"); break;
        case u'"': escaped += QLatin1String("&quot;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace Quorvel
