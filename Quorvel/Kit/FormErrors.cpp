#include "Kit/FormErrors.h"

#include "Connection/APIError.h"
#include "Connection/normalizeError.h"
#include "Time/TypedText.h"
#include "Workspace/EntryRules.h"
#include "Workspace/ErrorDescription.h"

#include <QRegularExpression>

namespace Quorvel {

QVariantMap FormErrors::fieldMessages() const
{
    QVariantMap map;
    for (const auto& [name, message] : fields) map.insert(name, message);
    return map;
}

QVariant FormErrors::formMessage() const { return form ? QVariant(*form) : QVariant(); }

FormErrors FormErrors::fromError(std::exception_ptr error, const QSet<QString>& knownNames)
{
    const std::exception_ptr normalized = QuorvelKit::normalizeError(std::move(error));
    FormErrors errors;
    try {
        if (normalized) std::rethrow_exception(normalized);
    } catch (const QuorvelKit::APIError& apiError) {
        if (apiError.status == 400) {
            // std::map: the entries come sorted by field name.
            for (const auto& [name, messages] : apiError.fieldErrors) {
                if (messages.empty()) continue;
                if (knownNames.contains(name)) errors.fields.emplace(name, messages.front());
                else if (!errors.form) errors.form = messages.front();
            }
        }
    } catch (...) {
        // Not a refusal: the form shows the error's sentence, as below.
        errors.form = QuorvelKit::errorDescription(normalized);
    }
    if (errors.isEmpty()) errors.form = QuorvelKit::errorDescription(normalized);
    return errors;
}

FormErrors FormErrors::entryFieldsByServerKey(const std::vector<QuorvelKit::MissingField>& missing)
{
    FormErrors errors;
    for (const QuorvelKit::MissingField& m : missing)
        errors.fields[QuorvelAPI::enumText(m.field)] = m.message;
    return errors;
}

std::optional<QString> emailError(const QString& text)
{
    if (text.isEmpty()) return QStringLiteral("Enter your email address.");
    // \s takes every Unicode space (no-break space included).
    thread_local const QRegularExpression address =
        QuorvelKit::TypedText::anchored(QStringLiteral(R"([^\s@]+@[^\s@]+\.[^\s@]+)"));
    if (!address.isValid() || !address.match(text).hasMatch()) return QStringLiteral("Enter a valid email address.");
    return std::nullopt;
}

} // namespace Quorvel

#include "moc_FormErrors.cpp"
