/*
 * Rebuilds the sentence whenever the lead or an address really changes, and opens links by looking
 * their token up in that sentence. A setter emits its own signal before the rebuild, so a handler
 * of that signal still reads the old sentence; sentenceChanged comes once the new one is in place.
 */
#include "Kit/TermsAgreementModel.h"

#include <QDesktopServices>
#include <QUrl>

namespace Quorvel {

TermsAgreementModel::TermsAgreementModel(QObject* parent)
    : QObject(parent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    rebuild();
}

void TermsAgreementModel::setLead(const QString& lead)
{
    if (lead == m_lead) return;
    m_lead = lead;
    emit leadChanged();
    rebuild();
}

void TermsAgreementModel::setTermsUrl(const QString& url)
{
    if (url == m_termsUrl) return;
    m_termsUrl = url;
    emit termsUrlChanged();
    rebuild();
}

void TermsAgreementModel::setPrivacyUrl(const QVariant& url)
{
    if (url == m_privacyUrl) return;
    m_privacyUrl = url;
    emit privacyUrlChanged();
    rebuild();
}

void TermsAgreementModel::rebuild()
{
    // Undefined or null means no address was given and keeps the terms link; a given text that
    // cannot be linked takes both links away.
    const std::optional<QString> privacy =
        m_privacyUrl.isNull() || !m_privacyUrl.isValid() ? std::nullopt : std::optional(m_privacyUrl.toString());
    TermsSentence next = TermsSentence::make(m_lead, m_termsUrl, privacy);
    // The text holds tokens, not addresses, so a move to another https address leaves it the same;
    // comparing the URLs catches that.
    const bool changed = next.text != m_sentence.text || next.terms != m_sentence.terms
        || next.privacy != m_sentence.privacy;
    m_sentence = std::move(next);
    if (changed) emit sentenceChanged();
}

bool TermsAgreementModel::open(const QString& token)
{
    const std::optional<QUrl> url = m_sentence.url(token);
    if (!url || !TermsSentence::isLinkable(*url) || !m_opener) return false;
    return m_opener(*url);
}

} // namespace Quorvel

#include "moc_TermsAgreementModel.cpp"
