#include "Kit/NameSheet/NameSheetModel.h"

#include "Connection/normalizeError.h"
#include "Kit/ActionModel.h"
#include "Kit/FormErrors.h"
#include "Support/Assign.h"
#include "Support/Trimming.h"
#include "Workspace/ErrorDescription.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace Quorvel {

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
    m_actions = new ActionRunner(this);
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
    m_actions->run(
        [self = QPointer<NameSheetModel>(this), action = m_onSave, trimmed]() -> QCoro::Task<void> {
            co_await action(trimmed);
            if (!self) co_return;
            self->setSaving(false);
            emit self->dismissed();
        },
        [this](std::exception_ptr failure) {
            // The server's message for the name, else the error's description
            // (also when the refusal names only other fields).
            const FormErrors errors = FormErrors::fromError(failure, {QStringLiteral("name")});
            const auto field = errors.fields.find(QStringLiteral("name"));
            setError(field != errors.fields.end() ? field->second
                                                  : QuorvelKit::errorDescription(QuorvelKit::normalizeError(failure)));
            setSaving(false);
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
