#include "Kit/NameSheet/NameSheetModel.h"

#include "Connection/normalizeError.h"
#include "Kit/FormErrors.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"
#include "Workspace/ErrorDescription.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace Quorvel {

namespace {

// The save's task: awaits the action, then writes into the sheet only while
// it still exists.
QCoro::Task<void> saveName(QPointer<NameSheetModel> sheet, NameSheetModel::SaveAction action, QString name,
                           std::function<void(std::exception_ptr)> done)
{
    std::exception_ptr failure;
    try {
        co_await action(std::move(name));
    } catch (...) {
        failure = std::current_exception();
    }
    if (sheet) done(failure);
}

} // namespace

NameSheetModel::NameSheetModel(QString title, QString placeholder, QString initial, QString saveLabel,
                               SaveAction onSave, QObject* parent)
    : QObject(parent),
      m_title(std::move(title)),
      m_placeholder(std::move(placeholder)),
      m_initial(std::move(initial)),
      m_saveLabel(std::move(saveLabel)),
      m_onSave(std::move(onSave)),
      m_name(m_initial)
{
}

NameSheetModel::~NameSheetModel() = default;

void NameSheetModel::setName(const QString& name) { QuorvelKit::assign(this, m_name, name, &NameSheetModel::nameChanged); }

QString NameSheetModel::saveTitle() const { return m_saving ? QStringLiteral("Saving…") : m_saveLabel; }

void NameSheetModel::shown() { setName(m_initial); }

void NameSheetModel::cancel() { emit dismissed(); }

void NameSheetModel::save()
{
    if (m_saving) return;
    const QString trimmed = QuorvelKit::trimmingWhitespace(m_name);
    if (trimmed.isEmpty()) {
        setError(QStringLiteral("Enter a name."));
        return;
    }
    setSaving(true);
    QPointer<NameSheetModel> self(this);
    saveName(self, m_onSave, trimmed, [self](std::exception_ptr failure) {
        if (!failure) {
            self->setSaving(false);
            emit self->dismissed();
            return;
        }
        // The server's message for the name, else the error's description
        // (also when the refusal names only other fields).
        const FormErrors errors = FormErrors::fromError(failure, {QStringLiteral("name")});
        const auto field = errors.fields.find(QStringLiteral("name"));
        self->setError(field != errors.fields.end()
                           ? field->second
                           : QuorvelKit::errorDescription(QuorvelKit::normalizeError(failure)));
        self->setSaving(false);
    });
}

void NameSheetModel::setError(const QString& error)
{
    QuorvelKit::assign(this, m_error, error, &NameSheetModel::errorChanged);
}

void NameSheetModel::setSaving(bool saving)
{
    QuorvelKit::assign(this, m_saving, saving, &NameSheetModel::savingChanged);
}

} // namespace Quorvel

#include "moc_NameSheetModel.cpp"
