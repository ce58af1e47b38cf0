#pragma once

#include "SignIn/AuthFormModel.h"

namespace Quorvel {

// The server choice: "Quorvel Cloud" or "Your own server" at a typed
// address, which must answer the health check before the app switches to
// it. Its one message shows in the banner.
//
// A check that is still out when the form goes, or after the user chose
// "Quorvel Cloud" meanwhile, is dropped when it answers: its success does
// not switch the server and its failure shows nothing.
class ServerFormModel : public AuthFormModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool own READ own WRITE setOwn NOTIFY ownChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    // The banner's text; "" for none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit ServerFormModel(QObject* parent = nullptr);

    bool own() const { return m_own; }
    // Switching clears the message and moves the focus to the address (own)
    // or away from it (cloud); the typed address stays.
    void setOwn(bool own);
    QString address() const { return m_address; }
    void setAddress(const QString& address);
    QString error() const { return m_error; }

    // "Use this server".
    Q_INVOKABLE void submit();

    // The message of a failed check at `url`.
    static QString noServerMessage(const QUrl& url);

signals:
    void ownChanged();
    void addressChanged();
    void errorChanged();

protected:
    void attached() override;

private:
    void setError(const QString& error);
    void finishCheck(const QUrl& url, bool healthy, quint64 cloudChoices);

    bool m_own = false;
    QString m_address;
    QString m_error;
    bool m_loaded = false;
    // How often "Quorvel Cloud" was chosen: a check begun before a later
    // choice of it is dropped.
    quint64 m_cloudChoices = 0;
};

} // namespace Quorvel
