/*
 * Builds the errors that the JSON codecs throw and grows their paths from the inside out. A
 * failure starts with the innermost path, and each enclosing level calls prependKey or
 * prependIndex, which rebuilds both the path and the text behind what().
 */
#include "Coding/DecodingError.h"
#include "Coding/EncodingError.h"

namespace QuorvelAPI {

namespace {

// "shares" + "[0].percent" -> "shares[0].percent"; "shares" + "percent" -> "shares.percent".
QString joined(const QString& segment, const QString& path)
{
    // An empty path means the failing value is the segment itself, so no dot follows it.
    if (path.isEmpty()) return segment;
    if (path.startsWith(u'[')) return segment + path;
    return segment + u'.' + path;
}

std::string message(const QString& path, const QString& description)
{
    const QString text = path.isEmpty() ? description : path + QStringLiteral(": ") + description;
    return text.toStdString();
}

} // namespace

const char* toString(DecodingError::Kind kind)
{
    // Has no default, so compilers can warn about an enumerator without a case.
    switch (kind) {
    case DecodingError::Kind::keyNotFound: return "keyNotFound";
    case DecodingError::Kind::valueNotFound: return "valueNotFound";
    case DecodingError::Kind::typeMismatch: return "typeMismatch";
    case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    return "?";
}

// m_what is built from the members, since the parameters have been moved from; it must stay
// declared after them.
DecodingError::DecodingError(Kind kind, QString path, QString description)
    : m_kind(kind), m_path(std::move(path)), m_description(std::move(description)),
      m_what(message(m_path, m_description))
{
}

void DecodingError::prepend(const QString& segment)
{
    // From "percent", the calls for index 0, key shares and index 1 give "[0].percent",
    // "shares[0].percent" and "[1].shares[0].percent". A pointer taken from what() earlier is no
    // longer valid afterwards.
    m_path = joined(segment, m_path);
    m_what = message(m_path, m_description);
}

void DecodingError::prependKey(const QString& key) { prepend(key); }
void DecodingError::prependIndex(qsizetype index) { prepend(u'[' + QString::number(index) + u']'); }

EncodingError::EncodingError(QString path, QString description)
    : m_path(std::move(path)), m_description(std::move(description)), m_what(message(m_path, m_description))
{
}

void EncodingError::prepend(const QString& segment)
{
    m_path = joined(segment, m_path);
    m_what = message(m_path, m_description);
}

void EncodingError::prependKey(const QString& key) { prepend(key); }
void EncodingError::prependIndex(qsizetype index) { prepend(u'[' + QString::number(index) + u']'); }

} // namespace QuorvelAPI
