// A child process that reads user defaults as the app does at start:
// a fresh process, so nothing comes from QSettings' in-process cache.
//
// Arguments: settings file, INI file to read once (may be ""), keys…
// Prints one JSON object: each key present → base64 of its QVariant in a
// QDataStream (Qt 6.4), so the parent compares type and value exactly.
#include "Support/UserDefaults.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: settings_reader <file> <ini file or \"\"> <key>…\n", stderr);
        return 2;
    }
    QuorvelKit::SettingsUserDefaults defaults(args[1], args[2]);
    QJsonObject found;
    for (const QString& key : args.mid(3)) {
        const QVariant value = defaults.value(key);
        if (!value.isValid()) continue;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_4);
        stream << value;
        found.insert(key, QString::fromLatin1(bytes.toBase64()));
    }
    const QByteArray out = QJsonDocument(found).toJson(QJsonDocument::Compact);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
