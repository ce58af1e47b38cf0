#pragma once

#include "Kit/TermsSentence.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QUrl;

namespace Quorvel {

// The sentence of TermsAgreement (and of the external sign-in block, with
// its own lead) and the opening of its links. The view shows `sentence` as
// styled text and hands each activated link, a token, to open().
class TermsAgreementModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lead READ lead WRITE setLead NOTIFY leadChanged)
    Q_PROPERTY(QString termsUrl READ termsUrl WRITE setTermsUrl NOTIFY termsUrlChanged)
    // A text, or undefined/null when the server gives no privacy address.
    Q_PROPERTY(QVariant privacyUrl READ privacyUrl WRITE setPrivacyUrl NOTIFY privacyUrlChanged)
    Q_PROPERTY(QString sentence READ sentence NOTIFY sentenceChanged)

public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit TermsAgreementModel(QObject* parent = nullptr);

    QString lead() const { return m_lead; }
    void setLead(const QString& lead);
    QString termsUrl() const { return m_termsUrl; }
    void setTermsUrl(const QString& url);
    QVariant privacyUrl() const { return m_privacyUrl; }
    void setPrivacyUrl(const QVariant& url);
    QString sentence() const { return m_sentence.text; }

    // Opens the address behind a link token through the opener, only an
    // http or https one; false when nothing was opened.
    Q_INVOKABLE bool open(const QString& token);

    // QDesktopServices::openUrl unless a test replaces it.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

signals:
    void leadChanged();
    void termsUrlChanged();
    void privacyUrlChanged();
    void sentenceChanged();

private:
    void rebuild();

    QString m_lead = QStringLiteral("I agree to");
    QString m_termsUrl;
    QVariant m_privacyUrl;
    TermsSentence m_sentence;
    Opener m_opener;
};

} // namespace Quorvel
