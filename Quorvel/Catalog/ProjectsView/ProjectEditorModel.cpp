/*
 * Holds the form of one project and saves it. Setters write into m_fields, while the estimate and
 * the rate stay as typed text until save() reads them, so half-typed numbers are kept as they are.
 * save() checks a copy of the fields, raises m_saving and hands the work to runSave, a static
 * coroutine that uses its own copies and reaches the editor only through a guarded pointer. load()
 * has to run before an existing project is shown, since the constructor puts none of its values
 * into the fields.
 */
#include "Catalog/ProjectsView/ProjectEditorModel.h"

#include "Connection/QuorvelClient.h"
#include "Connection/normalizeError.h"
#include "Kit/ActionModel.h"
#include "Records/ClientResponse.h"
#include "Records/WorkspaceSettingsResponse.h"
#include "Records/WorkspaceSummary.h"
#include "Reporting/ReportFormat.h"
#include "Support/Assign.h"
#include "Support/ProjectColors.h"
#include "Support/Trimming.h"
#include "Workspace/Catalog.h"
#include "Workspace/Tracker.h"

#include <qcoro/qcorotask.h>

#include <charconv>
#include <cmath>

namespace Quorvel {

using QuorvelAPI::ProjectResponse;
using QuorvelKit::ProjectFields;

namespace {

// The keys include those that save() uses for its own checks, so a refused field and a locally
// failed one share the same name in FormErrors.
const QSet<QString>& knownFields()
{
    static const QSet<QString> known{QStringLiteral("name"), QStringLiteral("clientId"), QStringLiteral("color"),
                                     QStringLiteral("estimateSeconds"), QStringLiteral("hourlyRate")};
    return known;
}

} // namespace

ProjectEditorModel::ProjectEditorModel(AppModel* app, QuorvelKit::Tracker* tracker,
                                       std::optional<ProjectResponse> project, QString initialName, QObject* parent)
    : QObject(parent)
    , m_context(CatalogScreenContext::fromApp(app, tracker))
    , m_project(std::move(project))
    , m_initialName(std::move(initialName))
{
    m_actions = new ActionRunner(this);
    // Gives the form a palette colour before load() has run; the palette must not be empty.
    m_fields.color = QuorvelKit::ProjectColors::all().front();
    // The client picker reads the catalog's clients, and the rate label and placeholder read the
    // settings, so both sources raise the one signal those properties listen to.
    if (m_context.tracker) {
        m_clientsConnection = connect(&m_context.tracker->catalog(), &QuorvelKit::Catalog::clientsChanged, this,
                                      &ProjectEditorModel::choicesChanged);
        m_settingsConnection = connect(m_context.tracker, &QuorvelKit::Tracker::settingsChanged, this,
                                       &ProjectEditorModel::choicesChanged);
    }
}

ProjectEditorModel::~ProjectEditorModel() = default;

QString ProjectEditorModel::title() const
{
    return m_project ? QStringLiteral("Edit project") : QStringLiteral("New project");
}

QString ProjectEditorModel::saveTitle() const
{
    if (m_saving) return QStringLiteral("Saving…");
    return m_project ? QStringLiteral("Save") : QStringLiteral("Create Project");
}

void ProjectEditorModel::editFields(const std::function<void(ProjectFields&)>& edit)
{
    ProjectFields next = m_fields;
    edit(next);
    // Only the two flags are compared, so an edit that changed nothing but another field would be
    // dropped here. A new field edited this way needs its own comparison.
    if (next.isPrivate == m_fields.isPrivate && next.isBillable == m_fields.isBillable) return;
    m_fields = std::move(next);
    emit fieldsChanged();
}

void ProjectEditorModel::setName(const QString& name)
{
    if (m_fields.name == name) return;
    m_fields.name = name;
    emit fieldsChanged();
}

void ProjectEditorModel::setColor(const QString& color)
{
    if (m_fields.color == color) return;
    m_fields.color = color;
    emit fieldsChanged();
}

void ProjectEditorModel::setPrivate(bool isPrivate)
{
    editFields([&](ProjectFields& f) { f.isPrivate = isPrivate; });
}

void ProjectEditorModel::setBillable(bool isBillable)
{
    editFields([&](ProjectFields& f) { f.isBillable = isBillable; });
}

void ProjectEditorModel::setEstimateText(const QString& text)
{
    QuorvelKit::assign(this, m_estimateText, text, &ProjectEditorModel::fieldsChanged);
}

void ProjectEditorModel::setRateText(const QString& text)
{
    QuorvelKit::assign(this, m_rateText, text, &ProjectEditorModel::fieldsChanged);
}

void ProjectEditorModel::setNewClientName(const QString& name)
{
    // Text is taken only while the new-client field is open, so a late edit after
    // cancelNewClient() cannot open it again.
    if (!m_newClient || *m_newClient == name) return;
    m_newClient = name;
    emit fieldsChanged();
}

void ProjectEditorModel::load()
{
    if (m_project) {
        m_fields = ProjectFields::fromProject(*m_project);
        // Seconds become hours for the form: 144000 gives "40" and 5400 gives "1.5". A missing
        // estimate leaves the text empty, which save() reads back as no estimate.
        m_estimateText = m_project->estimateSeconds ? numberText(double(*m_project->estimateSeconds) / 3600.0) : QString();
        m_rateText = m_project->hourlyRate ? numberText(*m_project->hourlyRate) : QString();
    } else {
        const std::size_t count = m_context.tracker ? m_context.tracker->catalog().projects().size() : 0;
        // The number of existing projects picks the suggested colour: with 3 projects, color(3) is
        // asked for. Without a tracker the count is 0.
        m_fields = ProjectFields{.name = m_initialName, .color = QuorvelKit::ProjectColors::color(count)};
        m_estimateText.clear();
        m_rateText.clear();
    }
    emit fieldsChanged();
    emit choicesChanged();
}

std::vector<ProjectEditorModel::ClientChoice> ProjectEditorModel::clientChoices() const
{
    std::vector<ClientChoice> choices{{QStringLiteral("No client"), QString()}};
    if (!m_context.tracker) return choices;
    // Archived clients are left out, except the one the form already holds; without it, the picker
    // would have no entry for the current value.
    for (const QuorvelAPI::ClientResponse& client : m_context.tracker->catalog().clients())
        if (!client.archivedAt || client.id == m_fields.clientId) choices.push_back({client.name, client.id});
    if (m_context.tracker->workspace().role == QuorvelAPI::WorkspaceRole::admin) {
        choices.push_back({QString(), QString(), true});
        choices.push_back({QStringLiteral("New Client…"), QStringLiteral("new")});
    }
    return choices;
}

QVariantList ProjectEditorModel::clientChoiceList() const
{
    QVariantList list;
    for (const ClientChoice& c : clientChoices())
        list.append(QVariantMap{{QStringLiteral("title"), c.title},
                                {QStringLiteral("value"), c.value},
                                {QStringLiteral("separator"), c.separator}});
    return list;
}

std::vector<ProjectEditorModel::Swatch> ProjectEditorModel::swatches() const
{
    std::vector<Swatch> swatches;
    // The two flags differ only by letter case: a form colour "#ff0000" makes a palette entry
    // "#FF0000" checked but not selected.
    for (const QString& color : QuorvelKit::ProjectColors::all())
        swatches.push_back({color, color.compare(m_fields.color, Qt::CaseInsensitive) == 0, color == m_fields.color});
    return swatches;
}

QVariantList ProjectEditorModel::swatchList() const
{
    QVariantList list;
    for (const Swatch& s : swatches())
        list.append(QVariantMap{{QStringLiteral("color"), s.color},
                                {QStringLiteral("checked"), s.checked},
                                {QStringLiteral("selected"), s.selected}});
    return list;
}

QString ProjectEditorModel::rateLabel() const
{
    const auto* settings = m_context.tracker ? &m_context.tracker->settings() : nullptr;
    // Both the tracker and its settings can be missing, so each is tested before the currency is
    // read; EUR stands in until then.
    const QString currency = settings && *settings ? (*settings)->currency : QStringLiteral("EUR");
    return QStringLiteral("Hourly rate (") + currency + QStringLiteral(")");
}

QString ProjectEditorModel::ratePlaceholder() const
{
    const auto* settings = m_context.tracker ? &m_context.tracker->settings() : nullptr;
    if (settings && *settings && (*settings)->defaultHourlyRate)
        return QStringLiteral("Member rates, or ")
            + QuorvelKit::ReportFormat::money((*settings)->defaultHourlyRate, (*settings)->currency);
    return QStringLiteral("Member rates");
}

void ProjectEditorModel::chooseClient(const QString& value)
{
    if (value == QLatin1String("new")) {
        if (m_context.tracker && m_context.tracker->workspace().role == QuorvelAPI::WorkspaceRole::admin) {
            // An engaged but empty string opens the new-client field. The client chosen before
            // stays in m_fields, so cancelNewClient() brings it back by merely resetting this
            // value.
            m_newClient = QString();
            emit fieldsChanged();
        }
        return;
    }
    if (value.isEmpty())
        m_fields.clientId.reset();
    else
        m_fields.clientId = value;
    emit fieldsChanged();
    // The choices depend on the chosen client too: moving away from an archived client removes it
    // from the list.
    emit choicesChanged();
}

void ProjectEditorModel::cancelNewClient()
{
    if (!m_newClient) return;
    m_newClient.reset();
    emit fieldsChanged();
}

void ProjectEditorModel::cancel() { emit dismissed(); }

QString ProjectEditorModel::numberText(double value)
{
    // Below 9.0e15 a whole double is exact and fits qint64, so the conversion loses nothing.
    // Larger and fractional values take the path below.
    if (std::isfinite(value) && value == std::round(value) && std::abs(value) < 9.0e15)
        return QString::number(qint64(value));
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // whatever the locale; 64 characters are ample for that.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::pair<ProjectEditorModel::Reading, double> ProjectEditorModel::readNumber(const QString& text)
{
    QString trimmed = QuorvelKit::trimmingWhitespace(text);
    if (trimmed.isEmpty()) return {Reading::empty, 0};
    // A comma is a decimal point here, not a thousands separator: "1,5" reads as 1.5 and "1,000"
    // as 1. "1,000.5" becomes "1.000.5" and is refused below, because reading stops at the second
    // point.
    trimmed.replace(u',', u'.');
    // Checked before toLatin1, which cannot represent every character; digits of other scripts are
    // refused as well.
    for (QChar c : trimmed)
        if (c.unicode() > 0x7F) return {Reading::invalid, 0};
    const QByteArray bytes = trimmed.toLatin1();
    double value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The end pointer must reach the end of the text, otherwise "40h" would pass as 40. A number
    // outside the range of double sets ec and is refused too.
    if (result.ec != std::errc() || result.ptr != bytes.constData() + bytes.size()) return {Reading::invalid, 0};
    return {Reading::number, value};
}

std::optional<qint64> ProjectEditorModel::estimateSeconds(double hours)
{
    // from_chars also accepts "inf" and "nan", so a successful reading can still be unusable here.
    if (!std::isfinite(hours) || !(hours > 0)) return std::nullopt;
    // Rounding absorbs hours that have no exact binary form; 1.5 hours give 5400 seconds.
    const double seconds = std::round(hours * 3600.0);
    // 2^63: the first value a signed 64-bit count cannot hold.
    if (!std::isfinite(seconds) || seconds >= 9223372036854775808.0) return std::nullopt;
    return qint64(seconds);
}

void ProjectEditorModel::save()
{
    // A second Return or click during a save is ignored, which keeps one form from sending two
    // creations.
    if (m_saving) return;
    // The parsed numbers go into a copy, so a failed check leaves m_fields untouched.
    ProjectFields copy = m_fields;
    FormErrors errors;
    if (QuorvelKit::trimmingWhitespace(copy.name).isEmpty())
        errors.fields[QStringLiteral("name")] = QStringLiteral("Enter a name.");

    const auto [estimateReading, hours] = readNumber(m_estimateText);
    // Empty text clears the estimate. Unreadable text and numbers that estimateSeconds() rejects,
    // such as "0" or "-2", end in the same error.
    if (estimateReading == Reading::empty) {
        copy.estimateSeconds.reset();
    } else if (const auto seconds = estimateReading == Reading::number ? estimateSeconds(hours) : std::nullopt) {
        copy.estimateSeconds = *seconds;
    } else {
        errors.fields[QStringLiteral("estimateSeconds")] = QStringLiteral("Enter the hours, e.g. 40.");
    }

    const auto [rateReading, rate] = readNumber(m_rateText);
    // Unlike the estimate, a rate of 0 is accepted; empty text means the project has no rate of
    // its own.
    if (rateReading == Reading::empty)
        copy.hourlyRate.reset();
    else if (rateReading == Reading::number && std::isfinite(rate) && rate >= 0)
        copy.hourlyRate = rate;
    else
        errors.fields[QStringLiteral("hourlyRate")] = QStringLiteral("Enter an amount, e.g. 80.");

    if (m_newClient && QuorvelKit::trimmingWhitespace(*m_newClient).isEmpty())
        errors.fields[QStringLiteral("clientId")] = QStringLiteral("Enter the new client's name.");

    // Runs for an empty set as well, which removes the errors of the previous try. A copy is
    // passed because the next line still reads errors.
    setErrors(errors);
    if (!errors.isEmpty() || !m_context.tracker) return;
    setSaving(true);
    // runSave writes a refusal into the form; anything else that fails it
    // ends the save with the failure's words.
    m_actions->run(
        [self = QPointer<ProjectEditorModel>(this), context = m_context, copy = std::move(copy),
         newClient = m_newClient, projectId = m_project ? std::optional<QString>(m_project->id) : std::nullopt] {
            return runSave(self, context, copy, newClient, projectId);
        },
        [this](std::exception_ptr failure) {
            setErrors(FormErrors::fromError(QuorvelKit::normalizeError(failure), knownFields()));
            setSaving(false);
        });
}

// Static, with parameters by value: the coroutine frame owns them across each co_await, even when
// the editor or the starting lambda is gone. The context must have a tracker on entry, which
// save() checks.
QCoro::Task<void> ProjectEditorModel::runSave(QPointer<ProjectEditorModel> self, CatalogScreenContext context,
                                              ProjectFields fields, std::optional<QString> newClient,
                                              std::optional<QString> projectId)
{
    // Read before the first co_await, since the tracker may be gone afterwards; the client and the
    // project then go to the same workspace.
    const QString workspaceId = context.tracker->workspace().id;
    // C++ forbids co_await inside a catch handler, so the failure is kept here and handled after
    // it, where the catalog can be reloaded.
    std::exception_ptr failure;
    bool createdClient = false;
    std::optional<ProjectResponse> saved;
    try {
        if (newClient) {
            auto clientCall = context.client->saveClient(*newClient, std::nullopt, workspaceId);
            const QuorvelAPI::ClientResponse client = co_await std::move(clientCall);
            createdClient = true;
            // The created client replaces whichever client was picked before in the fields being
            // sent.
            fields.clientId = client.id;
            if (self) {
                // The form now holds the created client, so a retry after a
                // refused project makes no second one.
                self->m_fields.clientId = client.id;
                // Once this is reset, the next save() passes no new client and skips this whole
                // branch.
                self->m_newClient.reset();
                emit self->fieldsChanged();
            }
        }
        auto projectCall = context.client->saveProject(fields, projectId, workspaceId);
        saved = co_await std::move(projectCall);
    } catch (...) {
        failure = QuorvelKit::normalizeError(std::current_exception());
    }
    if (failure) {
        // The form is released before the reload below, so the user can correct it without waiting
        // for the catalog.
        if (self) {
            self->setErrors(FormErrors::fromError(failure, knownFields()));
            self->setSaving(false);
        }
        // The picker lists the created client.
        if (createdClient && context.tracker) co_await context.tracker->refreshCatalog(false);
        co_return;
    }
    // Reloaded before the notice and the saved signal, so the wait is over by the time listeners
    // react.
    if (context.tracker) co_await context.tracker->refreshCatalog(false);
    // Sent through the context rather than the editor, so the notice appears even when the sheet
    // was closed during the save. A new project is named as the response gives it.
    CatalogScreenModel::showNotice(context,
                                   projectId ? QStringLiteral("Project saved")
                                             : QStringLiteral("Project ") + quoted(saved->name) + QStringLiteral(" created"),
                                   Notice::Kind::success);
    if (!self) co_return;
    emit self->saved(*saved);
    // A listener may delete the editor while handling a signal, so the guarded pointer is tested
    // again after each one.
    if (!self) co_return;
    emit self->dismissed();
    // Saving ends only after the dismissal was requested, so save() stays blocked while the
    // listeners of both signals run.
    if (self) self->setSaving(false);
}

void ProjectEditorModel::setErrors(FormErrors errors)
{
    if (m_errors == errors) return;
    m_errors = std::move(errors);
    emit errorsChanged();
}

void ProjectEditorModel::setSaving(bool saving)
{
    QuorvelKit::assign(this, m_saving, saving, &ProjectEditorModel::savingChanged);
}

} // namespace Quorvel

#include "moc_ProjectEditorModel.cpp"
