#include "Kit/FormErrors.h"

#include "Client/ClientCallError.h"
#include "Client/URLLoadingTransport.h"
#include "Connection/APIError.h"
#include "Workspace/EntryRules.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Quorvel::emailError;
using Quorvel::FormErrors;
using QuorvelKit::APIError;

namespace {

const QSet<QString> signInFields{QStringLiteral("email"), QStringLiteral("password")};

std::exception_ptr badRequest(APIError::FieldErrors fields, qint64 status = 400)
{
    return std::make_exception_ptr(APIError(status, QStringLiteral("Bad request."), std::nullopt, std::move(fields)));
}

std::exception_ptr lostConnection()
{
    QuorvelAPI::ClientCallError error;
    error.underlyingError = std::make_exception_ptr(
        QuorvelAPI::NetworkError(QNetworkReply::HostNotFoundError, QStringLiteral("Host not found")));
    return std::make_exception_ptr(error);
}

FormErrors errors(std::map<QString, QString> fields, std::optional<QString> form)
{
    return FormErrors{std::move(fields), std::move(form)};
}

} // namespace

namespace Quorvel {

void PrintTo(const FormErrors& e, std::ostream* os)
{
    *os << "{fields:";
    for (const auto& [k, v] : e.fields) *os << ' ' << k.toStdString() << '=' << v.toStdString();
    *os << ", form: " << (e.form ? e.form->toStdString() : "none") << '}';
}

} // namespace Quorvel

// Field messages go beside the fields the form shows; the first other
// message in key order is the banner; every other failure is its
// description in the banner. A form always has something to show for a
// failure: a 400 whose field lists are all empty shows its description too.
TEST(FormErrors, FromErrorPlacesTheServersMessages)
{
    const QString reach = QStringLiteral("Couldn't reach Quorvel. Check your connection and try again.");
    const struct {
        const char* name;
        std::exception_ptr error;
        QSet<QString> known;
        FormErrors expected;
    } cases[] = {
        {"known and unknown field",
         badRequest({{"email", {"Enter a valid email.", "Second."}}, {"detail", {"Try later."}}}), signInFields,
         errors({{"email", "Enter a valid email."}}, QStringLiteral("Try later."))},
        {"two unknown fields: the first by key", badRequest({{"b", {"From b."}}, {"a", {"From a."}}}), {},
         errors({}, QStringLiteral("From a."))},
        {"only known fields: no banner, nothing of the title",
         badRequest({{"email", {"Taken."}}, {"password", {"Too short."}}}), signInFields,
         errors({{"email", "Taken."}, {"password", "Too short."}}, std::nullopt)},
        {"an empty list is skipped", badRequest({{"a", {}}, {"b", {"From b."}}, {"email", {}}}), signInFields,
         errors({}, QStringLiteral("From b."))},
        {"400 without field errors", badRequest({}), signInFields, errors({}, QStringLiteral("Bad request."))},
        {"409 with field errors", badRequest({{"email", {"Taken."}}}, 409), signInFields,
         errors({}, QStringLiteral("Taken."))},
        {"lost connection inside a call error", lostConnection(), signInFields, errors({}, reach)},
        {"a plain error", std::make_exception_ptr(std::runtime_error("Disk full")), signInFields,
         errors({}, QStringLiteral("Disk full"))},
        // Sound behaviour: nothing to show from the fields, so the description.
        {"only empty lists", badRequest({{"email", {}}}), signInFields, errors({}, QStringLiteral("Bad request."))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormErrors::fromError(c.error, c.known), c.expected);
    }
}

// What QML reads: a map of the field messages and the form message, each
// undefined when absent.
TEST(FormErrors, ReadsAsFieldMapAndOptionalFormForViews)
{
    const FormErrors shown = errors({{"email", "Taken."}}, QStringLiteral("Try later."));
    EXPECT_EQ(shown.fieldMessages().value(QStringLiteral("email")).toString(), QStringLiteral("Taken."));
    EXPECT_FALSE(shown.fieldMessages().contains(QStringLiteral("password")));
    EXPECT_EQ(shown.formMessage().toString(), QStringLiteral("Try later."));
    EXPECT_FALSE(FormErrors().formMessage().isValid());
    EXPECT_TRUE(FormErrors().isEmpty());
}

TEST(FormErrors, EntryFieldsAreKeyedByTheServersNamesAndTheLastMessageWins)
{
    using QuorvelKit::DetailField;
    const FormErrors e = FormErrors::entryFieldsByServerKey({
        {DetailField::description, QStringLiteral("First.")},
        {DetailField::projectId, QStringLiteral("Project.")},
        {DetailField::taskId, QStringLiteral("Task.")},
        {DetailField::tagIds, QStringLiteral("Tag.")},
        {DetailField::description, QStringLiteral("Second.")},
    });
    EXPECT_EQ(e, errors({{"description", "Second."}, {"projectId", "Project."}, {"taskId", "Task."}, {"tagIds", "Tag."}},
                        std::nullopt));
}

TEST(EmailError, AcceptsNameAtDottedHostOnly)
{
    const std::optional<QString> enter = QStringLiteral("Enter your email address.");
    const std::optional<QString> invalid = QStringLiteral("Enter a valid email address.");
    const struct {
        const char* text;
        std::optional<QString> expected;
    } cases[] = {
        {"", enter},
        {"a@b", invalid},                 // no dot after the "@"
        {"a b@c.de", invalid},            // a space
        {"a\u00A0b@c.de", invalid},       // a no-break space is white space too
        {"a\u2003b@c.de", invalid},       // an em space
        {"a@b@c.de", invalid},            // two "@"
        {"a@b.", invalid},                // ends in the dot
        {"@b.de", invalid},               // no name
        {"a@.de", invalid},               // no host before the dot
        {"a@mail.example.org", std::nullopt},
        {"ada.lovelace+work@example.co.uk", std::nullopt},
        {"jörg@bücher.de", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(emailError(QString::fromUtf8(c.text)), c.expected);
    }
}
