#include "Kit/TermsAgreementModel.h"
#include "Kit/TermsSentence.h"

#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

using Quorvel::TermsAgreementModel;
using Quorvel::TermsSentence;

namespace {

const QString lead = QStringLiteral("I agree to");
const QString plain = QStringLiteral("I agree to the terms of service.");

} // namespace

// The links are tokens: no address ever reaches the markup, and only an
// absolute http or https address with a host makes a link; anything else
// gives the plain sentence.
TEST(TermsSentence, LinksOnlyWebAddressesThroughTokens)
{
    const struct {
        const char* name;
        QString terms;
        std::optional<QString> privacy;
        QString text;
    } cases[] = {
        {"terms only", QStringLiteral("https://a.example/terms"), std::nullopt,
         QStringLiteral("I agree to the <a href=\"terms\">terms of service</a>.")},
        {"terms and privacy", QStringLiteral("https://a.example/terms"), QStringLiteral("http://a.example/privacy"),
         QStringLiteral("I agree to the <a href=\"terms\">terms of service</a> and the <a href=\"privacy\">privacy "
                        "policy</a>.")},
        {"relative terms", QStringLiteral("terms"), std::nullopt, plain},
        {"file address", QStringLiteral("file:///x"), std::nullopt, plain},
        {"script address", QStringLiteral("javascript:x"), std::nullopt, plain},
        {"no host", QStringLiteral("https:///terms"), std::nullopt, plain},
        {"empty", QString(), std::nullopt, plain},
        {"bad privacy address", QStringLiteral("https://a.example/terms"), QStringLiteral("javascript:alert(1)"), plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TermsSentence sentence = TermsSentence::make(lead, c.terms, c.privacy);
        EXPECT_EQ(sentence.text, c.text);
        EXPECT_EQ(sentence.hasLinks, c.text != plain);
    }
}

// The sentence is styled text with links or without: a lead with markup
// shows as typed either way.
TEST(TermsSentence, TheLeadIsEscapedWithAndWithoutLinks)
{
    const QString hostile = QStringLiteral("I <b>agree</b> & <img src=\"https://x.example/p\"> to");
    for (const QString& terms : {QStringLiteral("https://a.example/terms"), QStringLiteral("terms")}) {
        SCOPED_TRACE(terms.toStdString());
        const TermsSentence sentence = TermsSentence::make(hostile, terms, std::nullopt);
        EXPECT_TRUE(sentence.text.startsWith(
            QStringLiteral("I &lt;b&gt;agree&lt;/b&gt; &amp; &lt;img src=&quot;https://x.example/p&quot;&gt; to the ")))
            << sentence.text.toStdString();
        EXPECT_FALSE(sentence.text.contains(QStringLiteral("<img")));
        EXPECT_FALSE(sentence.text.contains(QStringLiteral("<b>")));
    }
}

// An address written to break out of a Markdown link gives at most the one
// terms link, and what it opens is an http or https address.
TEST(TermsSentence, AnAddressCannotInjectLinks)
{
    const TermsSentence sentence =
        TermsSentence::make(lead, QStringLiteral("https://a.example/t)](javascript:x)"), std::nullopt);
    EXPECT_LE(sentence.text.count(QStringLiteral("<a ")), 1);
    EXPECT_FALSE(sentence.text.contains(QStringLiteral("javascript")));
    if (const std::optional<QUrl> url = sentence.url(QStringLiteral("terms"))) {
        EXPECT_TRUE(url->scheme() == QLatin1String("https") || url->scheme() == QLatin1String("http"));
    }
    EXPECT_EQ(sentence.url(QStringLiteral("javascript:x")), std::nullopt);
}

TEST(TermsAgreementModel, OpensTheAddressBehindAToken)
{
    TermsAgreementModel model;
    std::vector<QUrl> opened;
    model.setOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QSignalSpy sentence(&model, &TermsAgreementModel::sentenceChanged);

    model.setTermsUrl(QStringLiteral("https://a.example/terms"));
    model.setPrivacyUrl(QStringLiteral("https://a.example/privacy"));
    EXPECT_EQ(sentence.count(), 2);
    EXPECT_TRUE(model.sentence().contains(QStringLiteral("href=\"privacy\"")));

    EXPECT_TRUE(model.open(QStringLiteral("terms")));
    EXPECT_TRUE(model.open(QStringLiteral("privacy")));
    EXPECT_FALSE(model.open(QStringLiteral("https://elsewhere.example")));
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://a.example/terms")),
                                         QUrl(QStringLiteral("https://a.example/privacy"))}));

    // Without a privacy address its token opens nothing; a plain sentence
    // opens nothing at all.
    model.setPrivacyUrl(QVariant());
    EXPECT_FALSE(model.open(QStringLiteral("privacy")));
    model.setTermsUrl(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(model.sentence(), plain);
    EXPECT_FALSE(model.open(QStringLiteral("terms")));
    EXPECT_EQ(opened.size(), 2u);

    // The external sign-in block uses the same model with its own lead.
    model.setTermsUrl(QStringLiteral("https://a.example/terms"));
    model.setLead(QStringLiteral("By continuing, you agree to"));
    EXPECT_EQ(model.sentence(),
              QStringLiteral("By continuing, you agree to the <a href=\"terms\">terms of service</a>."));
}
