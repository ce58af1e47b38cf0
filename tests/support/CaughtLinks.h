#pragma once

// Takes the links the app would open in a browser (http and https), while
// it lives, so that no test opens one.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace QuorvelTest {

class CaughtLinks : public QObject {
    Q_OBJECT
public:
    CaughtLinks()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~CaughtLinks() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace QuorvelTest
