#pragma once

#include <QSettings>

class QJsonDocument;

namespace QuorvelKit {

// The settings format: one JSON document, UTF-8,
//
//   {"version": 1, "values": {"<key>": {"<kind>": <payload>}, …}}
//
// Each value is an object with one member naming its kind:
//   "bool": true | false            "int": number (a QVariant int)
//   "int64": number (qlonglong)     "double": number
//   "string": text                  "data": base64 (QByteArray)
//   "strings": [text, …] (QStringList)
//   "list": [value, …] (QVariantList, each item tagged the same way)
//   "map": {"<name>": value, …} (QVariantMap)
//   "variant": base64 of QDataStream (Qt 6.4) for any other type
// Keys are written as the app names them (the escaping QSettings needs is
// undone in the file and done again on reading). A value of a kind this
// version does not know is skipped on reading; a document that is not this
// form makes QSettings report a FormatError.

// Registered with QSettings on the first call; files end in ".json".
QSettings::Format settingsFormat();

// The document for a QSettings key map, and back (false when `document` is
// not a settings document). Exposed for tests.
QJsonDocument settingsDocument(const QSettings::SettingsMap& values);
bool readSettingsDocument(const QJsonDocument& document, QSettings::SettingsMap& values);

} // namespace QuorvelKit
