#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace QuorvelPlatform {
class BrowserOpener;
}

namespace Quorvel {

// Runs a sign-in on the server's web pages in the user's browser and hands
// back the "quorvel:" address the server finally sends the browser to. It
// knows nothing of providers, PKCE or tokens: the app model builds the start
// address and reads the answer. One per app model, main thread only.
//
// The browser's final redirect reaches the running app through the desktop's
// scheme handler and is handed to `receiveCallback`. There is no sheet the
// user could close, so the sign-in screen offers `cancel`, which ends the
// waiting `open` as a closed sheet would.
//
// The methods are virtual so that tests put a scripted browser in its place.
class BrowserSignIn : public QObject {
    Q_OBJECT
public:
    // The app's window over which the sign-in runs (the focused one), and
    // how it is brought forward when the answer arrives.
    struct Window {
        std::function<QObject*()> focused;
        std::function<void(QObject*)> raise;
    };

    // The desktop's browser and the application's focus window.
    explicit BrowserSignIn(QObject* parent = nullptr);
    BrowserSignIn(std::shared_ptr<QuorvelPlatform::BrowserOpener> opener, Window window, QObject* parent = nullptr);
    ~BrowserSignIn() override;

    // Opens `url` in the browser and answers the callback address that
    // carries the sign-in's `state` (whatever else its query says), or none
    // when the user cancelled. Throws ExternalSignInError::failed() while
    // another sign-in runs (which goes on), without a focused window of the
    // app (nothing is opened), and when the browser cannot be opened.
    // Resolves exactly once.
    virtual QCoro::Task<std::optional<QUrl>> open(QUrl url, QString state);

    // A "quorvel:" address that reached the running app from outside: when
    // it carries the waiting sign-in's state, it answers the `open` that
    // waits and brings the window forward. Ignored while nothing waits, for
    // any other scheme and without that state (any page can send the
    // browser to a callback address; such a one neither ends nor answers
    // the sign-in).
    virtual void receiveCallback(QUrl url);

    // Ends the waiting `open` with none (the user gave up in the browser).
    virtual void cancel();

    bool isBusy() const { return m_waiting != nullptr; }
    // The window the running sign-in belongs to; null when idle.
    QObject* anchor() const { return m_anchor; }

private:
    struct Waiting;

    std::shared_ptr<QuorvelPlatform::BrowserOpener> m_opener;
    Window m_window;
    std::shared_ptr<Waiting> m_waiting;
    QPointer<QObject> m_anchor;
};

} // namespace Quorvel
