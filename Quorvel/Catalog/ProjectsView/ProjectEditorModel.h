#pragma once

#include "Catalog/Projects/CatalogScreenModel.h"
#include "Connection/ProjectFields.h"
#include "Kit/FormErrors.h"
#include "Records/ProjectResponse.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace Quorvel {

class ActionRunner;
// The project editor: a new project, or the changes to one, with its
// client (or a new client made on the spot), colour, estimate in hours,
// hourly rate, billable and private flags. It checks what was typed (every
// failing check at once), creates the new client first when one was asked
// for, saves the project, reloads the catalog, shows "Project “…” created"
// or "Project saved" and asks to be dismissed. Refusals show at their
// fields, or above the form.
//
// When the client was created but the project refused, the form keeps the
// created client as its client and the catalog is reloaded, so a retry
// saves the project with it and makes no second client.
class ProjectEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the projects screen.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY savingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString clientId READ clientId NOTIFY fieldsChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY fieldsChanged)
    Q_PROPERTY(bool isPrivate READ isPrivate WRITE setPrivate NOTIFY fieldsChanged)
    Q_PROPERTY(bool isBillable READ isBillable WRITE setBillable NOTIFY fieldsChanged)
    Q_PROPERTY(QString estimateText READ estimateText WRITE setEstimateText NOTIFY fieldsChanged)
    Q_PROPERTY(QString rateText READ rateText WRITE setRateText NOTIFY fieldsChanged)
    Q_PROPERTY(bool addingClient READ addingClient NOTIFY fieldsChanged)
    Q_PROPERTY(QString newClientName READ newClientName WRITE setNewClientName NOTIFY fieldsChanged)
    Q_PROPERTY(Quorvel::FormErrors errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(QVariantList clientChoices READ clientChoiceList NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList swatches READ swatchList NOTIFY fieldsChanged)
    Q_PROPERTY(QString rateLabel READ rateLabel NOTIFY choicesChanged)
    Q_PROPERTY(QString ratePlaceholder READ ratePlaceholder NOTIFY choicesChanged)

public:
    struct ClientChoice {
        QString title;
        QString value;
        bool separator = false;
        friend bool operator==(const ClientChoice&, const ClientChoice&) = default;
    };
    struct Swatch {
        QString color;
        bool checked = false;  // the form's colour, ignoring case
        bool selected = false; // exactly the form's colour
        friend bool operator==(const Swatch&, const Swatch&) = default;
    };

    // The editor of `project` (a new one when none) in the tracker's
    // workspace, saving through the app model's facade.
    ProjectEditorModel(AppModel* app, QuorvelKit::Tracker* tracker, std::optional<QuorvelAPI::ProjectResponse> project,
                       QString initialName = {}, QObject* parent = nullptr);
    ~ProjectEditorModel() override;

    QString title() const;
    QString saveTitle() const;
    bool saving() const { return m_saving; }
    const QuorvelKit::ProjectFields& fields() const { return m_fields; }
    QString name() const { return m_fields.name; }
    void setName(const QString& name);
    QString clientId() const { return m_fields.clientId.value_or(QString()); }
    QString color() const { return m_fields.color; }
    void setColor(const QString& color);
    bool isPrivate() const { return m_fields.isPrivate; }
    void setPrivate(bool isPrivate);
    bool isBillable() const { return m_fields.isBillable; }
    void setBillable(bool isBillable);
    QString estimateText() const { return m_estimateText; }
    void setEstimateText(const QString& text);
    QString rateText() const { return m_rateText; }
    void setRateText(const QString& text);
    bool addingClient() const { return m_newClient.has_value(); }
    QString newClientName() const { return m_newClient.value_or(QString()); }
    void setNewClientName(const QString& name);
    const FormErrors& errors() const { return m_errors; }

    std::vector<ClientChoice> clientChoices() const;
    QVariantList clientChoiceList() const;
    std::vector<Swatch> swatches() const;
    QVariantList swatchList() const;
    QString rateLabel() const;
    QString ratePlaceholder() const;

    // Fills the form (each time the sheet is shown).
    Q_INVOKABLE void load();
    // A choice of the client picker: "" no client, "new" the new-client
    // field, else a client's id.
    Q_INVOKABLE void chooseClient(const QString& value);
    // The new-client field's "Cancel".
    Q_INVOKABLE void cancelNewClient();
    // The primary button or Return.
    Q_INVOKABLE void save();
    // Cancel or Escape.
    Q_INVOKABLE void cancel();

    // The text of a number: whole numbers without a point ("40"), else the
    // shortest text that reads back as the same number ("1.5").
    static QString numberText(double value);
    // A typed number: trimmed of spaces and tabs, every "," read as ".", the
    // whole text as a C-locale double; none when it does not read. Empty
    // text is `empty`.
    enum class Reading { empty, number, invalid };
    static std::pair<Reading, double> readNumber(const QString& text);
    // Hours to whole seconds, halves away from zero; none unless the hours
    // are above 0, finite, and the seconds fit 64 bits.
    static std::optional<qint64> estimateSeconds(double hours);

signals:
    void savingChanged();
    void fieldsChanged();
    void errorsChanged();
    void choicesChanged();
    // Told of the saved project, after the notice.
    void saved(const QuorvelAPI::ProjectResponse& project);
    // The sheet should close.
    void dismissed();

private:
    static QCoro::Task<void> runSave(QPointer<ProjectEditorModel> self, CatalogScreenContext context,
                                     QuorvelKit::ProjectFields fields, std::optional<QString> newClient,
                                     std::optional<QString> projectId);
    void setErrors(FormErrors errors);
    void setSaving(bool saving);
    void editFields(const std::function<void(QuorvelKit::ProjectFields&)>& edit);

    const CatalogScreenContext m_context;
    const std::optional<QuorvelAPI::ProjectResponse> m_project;
    const QString m_initialName;
    QuorvelKit::ProjectFields m_fields;
    QString m_estimateText;
    QString m_rateText;
    std::optional<QString> m_newClient;
    FormErrors m_errors;
    bool m_saving = false;
    QMetaObject::Connection m_clientsConnection;
    QMetaObject::Connection m_settingsConnection;
    // The save.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
