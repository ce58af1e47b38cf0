#pragma once

// Names that would be markup if a view read them so: a loopback server that
// counts every connection (an image tag's address points at it), the names
// themselves, and what the screen shows of them.

#include <QHostAddress>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>

namespace QuorvelTest {

// Counts the connections made to it; answers none.
class HitServer : public QTcpServer {
public:
    HitServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++hits;
                socket->close();
                socket->deleteLater();
            }
        });
    }
    // An image whose address is this server.
    QString image() const { return QStringLiteral("<img src=\"http://127.0.0.1:%1/hit\">").arg(serverPort()); }

    int hits = 0;
};

// The shortest name that crashed Qt's icon label.
inline const QString brokenImage = QStringLiteral("<img src=a>");

// Every text item (Text, TextEdit and the controls built on them) under the item, popups of its window included.
inline void collectTextItems(QQuickItem* item, QList<QQuickItem*>& found)
{
    if (!item) return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) found << item;
    for (QQuickItem* child : item->childItems()) collectTextItems(child, found);
}
inline QList<QQuickItem*> textItems(QQuickWindow* window)
{
    QList<QQuickItem*> found;
    collectTextItems(window->contentItem(), found);
    return found;
}

// The text items that show `text` and read it as markup (any format but plain).
inline QStringList markupReadings(QQuickWindow* window, const QString& text)
{
    QStringList faults;
    for (QQuickItem* item : textItems(window)) {
        const QString shown = item->property("text").toString();
        if (shown.contains(text) && item->property("textFormat").toInt() != 0)
            faults << QStringLiteral("%1 \"%2\" (format %3)")
                          .arg(QString::fromLatin1(item->metaObject()->className()), shown)
                          .arg(item->property("textFormat").toInt());
    }
    return faults;
}

// Whether a visible text item shows `text` as part of its text.
inline bool showsLiterally(QQuickWindow* window, const QString& text)
{
    for (QQuickItem* item : textItems(window))
        if (item->isVisible() && item->property("text").toString().contains(text)) return true;
    return false;
}

} // namespace QuorvelTest
