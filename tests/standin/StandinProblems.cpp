/*
 * Builds the JSON bodies of answers: the compactJson overloads write without whitespace, and both
 * problem builders pass their object through them, repeating the HTTP status inside the body.
 */
#include "standin/StandinProblems.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvelStandin {

QByteArray compactJson(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QByteArray compactJson(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

Answer titledProblem(int status, const QString& title, const QString& detail)
{
    QJsonObject o{{QStringLiteral("status"), status}, {QStringLiteral("title"), title}};
    // An empty detail leaves the key out instead of sending an empty text.
    if (!detail.isEmpty()) o.insert(QStringLiteral("detail"), detail);
    return Answer::problem(status, compactJson(o));
}

Answer fieldProblem(const QString& field, const QString& message)
{
    // "errors" maps the field to an array, here holding the one message.
    return Answer::problem(400, compactJson(QJsonObject{
                                    {QStringLiteral("status"), 400},
                                    {QStringLiteral("title"), QStringLiteral("One or more validation errors occurred.")},
                                    {QStringLiteral("errors"), QJsonObject{{field, QJsonArray{message}}}}}));
}

} // namespace QuorvelStandin
