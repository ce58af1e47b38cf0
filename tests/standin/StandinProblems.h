#pragma once

// The JSON texts and problem documents every route of the stand-in answers with.

#include "standin/StandinServer.h"

class QJsonArray;
class QJsonObject;

namespace QuorvelStandin {

QByteArray compactJson(const QJsonObject& object);
QByteArray compactJson(const QJsonArray& array);

// A problem document with its status and title, and the detail when given.
Answer titledProblem(int status, const QString& title, const QString& detail = {});

// A 400 problem naming one field's message, as the server's validation answers.
Answer fieldProblem(const QString& field, const QString& message);

} // namespace QuorvelStandin
