#pragma once

#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace Quorvel {

// Runs a sign-in on the server's web pages in the user's browser and hands
// back the "quorvel:" address the server finally sends the browser to. It
// knows nothing of providers, PKCE or tokens: the app model builds the start
// address and reads the answer. One per app model, main thread only.
//
// The methods are virtual so that tests put a scripted browser in its place.
// This one cannot show a browser yet: `open` refuses and nothing waits for an
// answer.
class BrowserSignIn : public QObject {
    Q_OBJECT
public:
    explicit BrowserSignIn(QObject* parent = nullptr);
    ~BrowserSignIn() override;

    // Shows `url` and answers the callback address, or none when the user
    // gave up. Throws ExternalSignInError::failed() for every other failure.
    virtual QCoro::Task<std::optional<QUrl>> open(QUrl url);

    // A "quorvel:" address that reached the running app from outside (the
    // browser's final redirect); it answers the `open` that waits, if any.
    virtual void receiveCallback(QUrl url);
};

} // namespace Quorvel
