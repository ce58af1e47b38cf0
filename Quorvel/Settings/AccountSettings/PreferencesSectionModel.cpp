/*
 * Edits four display preferences against the saved record. load copies the record into m_values,
 * the choose methods change that copy through edit, and recompute keeps m_changed in step with the
 * difference. request lays the four fields over the record as it stands at that moment, and save
 * sends the result. Until load has found a record, the index methods give -1 and edits are
 * ignored.
 */
#include "Settings/AccountSettings/PreferencesSectionModel.h"

#include "Connection/QuorvelClient.h"
#include "Services/AppModel/AppModel.h"
#include "Settings/SavedPreferences.h"
#include "Time/DayKey.h"

namespace Quorvel {

namespace {

using QuorvelKit::PreferenceChanges;

// The section's four fields laid over the rest of `base`.
PreferenceChanges withDisplay(PreferenceChanges base, const PreferenceChanges& form)
{
    // Everything else stays as in `base`, so preferences changed elsewhere since load are not
    // overwritten with old values.
    base.weekStart = form.weekStart;
    base.dateFormat = form.dateFormat;
    base.timeFormat = form.timeFormat;
    base.durationFormat = form.durationFormat;
    return base;
}

} // namespace

// A row number is an index into these lists, and the texts shown for them are built separately. A
// new or moved entry needs the same place in the matching text list; the date texts follow by
// themselves.
const QStringList PreferencesSectionModel::dateFormats{QStringLiteral("d MMM yyyy"), QStringLiteral("dd.MM.yyyy"),
                                                       QStringLiteral("dd/MM/yyyy"), QStringLiteral("MM/dd/yyyy"),
                                                       QStringLiteral("yyyy-MM-dd")};
const QStringList PreferencesSectionModel::timeFormats{QStringLiteral("24h"), QStringLiteral("12h")};
const QStringList PreferencesSectionModel::durationFormats{QStringLiteral("hms"), QStringLiteral("hm"),
                                                           QStringLiteral("decimal")};

PreferencesSectionModel::PreferencesSectionModel(QObject* parent)
    : SavingForm(parent)
{
}

PreferencesSectionModel::~PreferencesSectionModel() = default;

void PreferencesSectionModel::setApp(AppModel* app)
{
    if (m_app == app) return;
    m_appConnections.reset();
    m_app = app;
    // The record can change beneath the form, for instance once a save has reached the profile, so
    // the difference is worked out again.
    m_appConnections.track(app, &AppModel::meChanged, this, &PreferencesSectionModel::recompute);
    emit appChanged();
    recompute();
}

QStringList PreferencesSectionModel::weekStartTexts()
{
    // The position is the stored value: 0 is Sunday and 6 is Saturday.
    return {QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),
            QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
            QStringLiteral("Saturday")};
}

QStringList PreferencesSectionModel::dateFormatTexts()
{
    // A day above 12 keeps the patterns apart: dd/MM/yyyy gives 28/09/2026 and MM/dd/yyyy gives
    // 09/28/2026.
    const QuorvelKit::DayKey sample{2026, 9, 28};
    QStringList texts;
    for (const QString& pattern : dateFormats) texts.append(sample.formatted(pattern));
    return texts;
}

QStringList PreferencesSectionModel::timeFormatTexts()
{
    return {QStringLiteral("24-hour (13:30)"), QStringLiteral("12-hour (1:30 PM)")};
}

QStringList PreferencesSectionModel::durationFormatTexts()
{
    // The same hour and a half in the order of durationFormats: hms, hm, decimal.
    return {QStringLiteral("1:30:00"), QStringLiteral("1:30"), QStringLiteral("1.50 h")};
}

int PreferencesSectionModel::weekStartIndex() const
{
    // A value outside 0 to 6 shows as no selection.
    return m_values && m_values->weekStart >= 0 && m_values->weekStart <= 6 ? int(m_values->weekStart) : -1;
}

int PreferencesSectionModel::dateFormatIndex() const
{
    // indexOf gives -1 for a pattern not in the list, the same as when nothing is loaded.
    return m_values ? int(dateFormats.indexOf(m_values->dateFormat)) : -1;
}

int PreferencesSectionModel::timeFormatIndex() const
{
    return m_values ? int(timeFormats.indexOf(m_values->timeFormat)) : -1;
}

int PreferencesSectionModel::durationFormatIndex() const
{
    return m_values ? int(durationFormats.indexOf(m_values->durationFormat)) : -1;
}

template <typename F> void PreferencesSectionModel::edit(F change)
{
    if (!m_values) return;
    // The change is made on a copy and compared, so choosing the row already selected emits
    // nothing.
    PreferenceChanges next = *m_values;
    change(next);
    if (next == *m_values) return;
    m_values = std::move(next);
    emit valuesChanged();
    recompute();
}

void PreferencesSectionModel::chooseWeekStart(int row)
{
    if (row < 0 || row > 6) return;
    edit([row](PreferenceChanges& v) { v.weekStart = row; });
}

void PreferencesSectionModel::chooseDateFormat(int row)
{
    // The bounds are tested before the lookup, which also turns away the -1 of no selection.
    if (row < 0 || row >= dateFormats.size()) return;
    edit([row](PreferenceChanges& v) { v.dateFormat = dateFormats[row]; });
}

void PreferencesSectionModel::chooseTimeFormat(int row)
{
    if (row < 0 || row >= timeFormats.size()) return;
    edit([row](PreferenceChanges& v) { v.timeFormat = timeFormats[row]; });
}

void PreferencesSectionModel::chooseDurationFormat(int row)
{
    if (row < 0 || row >= durationFormats.size()) return;
    edit([row](PreferenceChanges& v) { v.durationFormat = durationFormats[row]; });
}

void PreferencesSectionModel::load()
{
    // This replaces the whole copy, so unsaved choices are dropped.
    m_values = savedPreferences(m_app);
    emit valuesChanged();
    recompute();
}

void PreferencesSectionModel::recompute()
{
    const std::optional<PreferenceChanges> record = savedPreferences(m_app);
    // Laying the form over the record first means that just the four fields can differ. If the
    // record says 12h, choosing 24h gives true and going back to 12h gives false again.
    const bool changed = record && m_values && withDisplay(*record, *m_values) != *record;
    if (changed == m_changed) return;
    m_changed = changed;
    emit changedChanged();
}

std::optional<PreferenceChanges> PreferencesSectionModel::request() const
{
    const std::optional<PreferenceChanges> record = savedPreferences(m_app);
    if (!m_values || !record) return std::nullopt;
    return withDisplay(*record, *m_values);
}

void PreferencesSectionModel::save()
{
    const std::optional<PreferenceChanges> changes = request();
    // Nothing is sent without loaded values and a record, or while an earlier save is running.
    if (!changes || saving()) return;
    Save save;
    // The closure owns a copy of the changes, because the local one ends with this method.
    save.call = [changes = *changes](std::shared_ptr<QuorvelKit::QuorvelClient> client) -> QCoro::Task<void> {
        co_await client->updatePreferences(changes);
    };
    save.notice = savedNotice;
    startSave(m_app, std::move(save));
}

} // namespace Quorvel

#include "moc_PreferencesSectionModel.cpp"
