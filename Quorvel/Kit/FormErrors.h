#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace QuorvelKit {
struct MissingField;
}

namespace Quorvel {

// The messages of a form: per field, keyed by the name the server uses for
// it ("email", "projectId"), the message shown beside that field, and a
// message about the whole form for its banner. A value; QML reads it as
// `errors.fields["email"]` (undefined when the field has none) and
// `errors.form` (undefined when there is none).
class FormErrors {
    Q_GADGET
    QML_VALUE_TYPE(formErrors)
    Q_PROPERTY(QVariantMap fields READ fieldMessages)
    Q_PROPERTY(QVariant form READ formMessage)

public:
    std::map<QString, QString> fields;
    std::optional<QString> form;

    friend bool operator==(const FormErrors&, const FormErrors&) = default;

    bool isEmpty() const { return fields.empty() && !form; }
    QVariantMap fieldMessages() const;
    QVariant formMessage() const;

    // The messages for a failed call, given the names of the fields the form
    // shows. The error is normalized first. A 400 with field errors puts the
    // first message of each known field beside it and makes the first
    // message of the other fields, in key order, the form message; fields
    // without messages are skipped. Every other failure is its description
    // as the form message. So is a 400 whose field lists are all empty: a
    // form always has something to show for a failure.
    static FormErrors fromError(std::exception_ptr error, const QSet<QString>& knownNames);

    // The entry rules' missing details beside their fields, keyed by the
    // server's names; a later message for the same field replaces an
    // earlier one. No form message.
    static FormErrors entryFieldsByServerKey(const std::vector<QuorvelKit::MissingField>& missing);
};

// The message beside an e-mail field for the typed (already trimmed)
// address: "Enter your email address." when empty, "Enter a valid email
// address." unless the whole text is name@host.domain with no white space
// (any Unicode space) and no further "@"; none when acceptable.
std::optional<QString> emailError(const QString& text);

} // namespace Quorvel
