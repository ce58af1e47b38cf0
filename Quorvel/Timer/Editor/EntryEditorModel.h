#pragma once

#include "Kit/ActionModel.h"
#include "Kit/FormErrors.h"
#include "Services/AppModel/EntryEditing.h"
#include "Time/DayKey.h"

#include "Kit/KeyedTask.h"
#include "Services/SplitAdvisor/SplitAdvisorKeys.h"
#include "Splitting/SplitSuggestion.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QDateTime>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class UserTime;
struct EntryDetails;
class Tracker;
struct EntryRules;
} // namespace QuorvelKit

namespace QuorvelAPI {
struct ProjectResponse;
}

Q_MOC_INCLUDE("Timer/Editor/DayPickerModel.h")
Q_MOC_INCLUDE("Kit/ClockFieldModel.h")
Q_MOC_INCLUDE("Catalog/Pickers/ProjectPickerModel.h")
Q_MOC_INCLUDE("Catalog/Pickers/TagPickerModel.h")

namespace Quorvel {

class AppModel;
class ClockFieldModel;
class DayPickerModel;
class Desktop;
class Notices;
class ProjectPickerModel;
class ProposalReviewModel;
class SplitAdvisor;
class TagPickerModel;

// The sheet in which one entry is added, changed, completed before its timer
// stops, split between projects or into separate entries. It holds the form's
// state, fills it once from the request (`fill`), and changes it through the
// operations its controls call. The form has three shapes: one entry (no
// parts, no stretches), split between projects (`parts`), and separate
// entries (`stretches`). It works with what the sheet hands it: the app
// model (its clock, its notices, and its `editing`, which closing clears),
// the desktop controller (whose split advisor suggests a split; none
// without it), the workspace's tracker, and a proposals review when the
// request is the review's own (closing then closes the review's editor).
// Main thread only.
class EntryEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("EntryEditorSheet makes the entry editor.")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY changed)
    Q_PROPERTY(bool isStopping READ isStopping NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool isBillable READ isBillable WRITE setBillable NOTIFY changed)
    Q_PROPERTY(QString startText READ startText WRITE setStartText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText WRITE setEndText NOTIFY changed)
    Q_PROPERTY(Quorvel::FormErrors errors READ errors NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString descriptionLabel READ descriptionLabel NOTIFY changed)
    Q_PROPERTY(QString projectLabel READ projectLabel NOTIFY changed)
    Q_PROPERTY(QString tagsLabel READ tagsLabel NOTIFY changed)
    Q_PROPERTY(QString splitLabel READ splitLabel NOTIFY changed)
    Q_PROPERTY(bool showsDescription READ showsDescription NOTIFY changed)
    Q_PROPERTY(bool showsProject READ showsProject NOTIFY changed)
    Q_PROPERTY(bool showsTimeError READ showsTimeError NOTIFY changed)
    Q_PROPERTY(QString timeError READ timeError NOTIFY changed)
    Q_PROPERTY(QStringList footerButtons READ footerButtons NOTIFY changed)
    Q_PROPERTY(QString mainTitle READ mainTitle NOTIFY changed)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)
    // ---- For the sheet's QML ----
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker CONSTANT)
    Q_PROPERTY(QString lockNotice READ lockNotice NOTIFY changed)
    Q_PROPERTY(bool showsSplitButton READ showsSplitButton NOTIFY changed)
    Q_PROPERTY(bool showsDescriptionReach READ showsDescriptionReach NOTIFY changed)
    Q_PROPERTY(bool showsParts READ showsParts NOTIFY changed)
    Q_PROPERTY(bool showsStretches READ showsStretches NOTIFY changed)
    Q_PROPERTY(bool showsBillable READ showsBillable NOTIFY changed)
    Q_PROPERTY(bool showsSuggestion READ showsSuggestion NOTIFY changed)
    Q_PROPERTY(QVariant suggestion READ suggestionValue NOTIFY changed)
    Q_PROPERTY(int partCount READ partCount NOTIFY changed)
    Q_PROPERTY(QVariantList partsValue READ partsValue WRITE setPartsValue NOTIFY changed)
    Q_PROPERTY(std::vector<Quorvel::TimeStretch> stretchList READ stretchList NOTIFY changed)
    Q_PROPERTY(QVariant partFocus READ partFocusValue NOTIFY changed)
    Q_PROPERTY(QVariantMap partErrors READ partErrors NOTIFY changed)
    Q_PROPERTY(QVariant projectId READ projectIdValue NOTIFY changed)
    Q_PROPERTY(QVariant taskId READ taskIdValue NOTIFY changed)
    Q_PROPERTY(bool hasProject READ hasProject NOTIFY changed)
    Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
    Q_PROPERTY(QString projectColor READ projectColor NOTIFY changed)
    Q_PROPERTY(QString taskName READ taskName NOTIFY changed)
    Q_PROPERTY(QString projectAccessibleName READ projectAccessibleName NOTIFY changed)
    Q_PROPERTY(QString projectError READ projectError NOTIFY changed)
    Q_PROPERTY(QStringList tagIdsValue READ tagIdsValue WRITE setTagIdsValue NOTIFY changed)
    Q_PROPERTY(QStringList tagNames READ tagNames NOTIFY changed)
    Q_PROPERTY(bool choosingProject READ choosingProject WRITE setChoosingProject NOTIFY changed)
    Q_PROPERTY(bool choosingTags READ choosingTags WRITE setChoosingTags NOTIFY changed)
    Q_PROPERTY(bool choosingSplit READ choosingSplit WRITE setChoosingSplit NOTIFY changed)
    Q_PROPERTY(Quorvel::DayPickerModel* dayPicker READ dayPicker CONSTANT)
    Q_PROPERTY(Quorvel::ClockFieldModel* startField READ startField CONSTANT)
    Q_PROPERTY(Quorvel::ClockFieldModel* endField READ endField CONSTANT)
    Q_PROPERTY(int clockWidth READ clockWidth CONSTANT)
    Q_PROPERTY(QString durationShown READ shownDuration NOTIFY changed)
    Q_PROPERTY(QString endDayMark READ endDayMark NOTIFY changed)
    Q_PROPERTY(bool durationFocused READ durationFocused WRITE setDurationFocused NOTIFY changed)
    Q_PROPERTY(bool descriptionFocused READ descriptionFocused WRITE setDescriptionFocused NOTIFY changed)
    Q_PROPERTY(bool ticksEverySecond READ ticksEverySecond CONSTANT)
    Q_PROPERTY(double seconds READ seconds NOTIFY changed)
    Q_PROPERTY(bool showsStopTimer READ showsStopTimer NOTIFY changed)
    Q_PROPERTY(bool showsDelete READ showsDelete NOTIFY changed)
    Q_PROPERTY(QString cancelTitle READ cancelTitle NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete WRITE setConfirmingDelete NOTIFY changed)
    Q_PROPERTY(bool isExisting READ isExisting CONSTANT)
    Q_PROPERTY(QDateTime startValue READ startValue NOTIFY changed)
    Q_PROPERTY(QDateTime endValue READ endValue NOTIFY changed)

public:
    // Which of the two focusable fields has focus.
    enum class Field { description, duration };
    Q_ENUM(Field)

    // The split's shape.
    enum class Shape { oneEntry, parts, stretches };
    Q_ENUM(Shape)

    static inline const QString timeMessage = QStringLiteral("Enter a time such as 930 or 9:30.");
    static inline const QString requiredSuffix = QStringLiteral(" (required)");

    EntryEditorModel(AppModel* app, Desktop* desktop, QuorvelKit::Tracker* tracker, EntryEditing editing,
                     ProposalReviewModel* review = nullptr, QObject* parent = nullptr);
    ~EntryEditorModel() override;

    // The user's time without a tracker.
    static const QuorvelKit::UserTime& fallbackTime();

    const EntryEditing& editing() const { return m_editing; }

    // ---- Modes ----
    // The request's entry exists and its start lies in the locked period.
    bool isLocked() const;
    // Opened to complete the request's running entry before it stops.
    bool isStopping() const;
    // The form has no end.
    bool running() const { return !m_end.has_value(); }
    QString title() const;
    Shape shape() const;
    // Two parts or more, one of them with a description of its own.
    bool isDescribedPerProject() const;

    // ---- Required marks ----
    QString requiredLabel(const QString& label, bool required) const;
    // The rules ask a task of the chosen project.
    bool requiresTask() const;
    QString descriptionLabel() const;
    QString projectLabel() const;
    QString tagsLabel() const;
    QString splitLabel() const;

    // ---- Sections ----
    bool showsDescription() const { return !isDescribedPerProject(); }
    bool showsProject() const { return !m_parts && !m_stretches; }
    bool showsBillable() const { return showsProject(); }
    // The message under "start", else the one under "stop"; empty when none.
    QString timeError() const;
    bool showsTimeError() const { return !timeError().isEmpty(); }

    // ---- Form state ----
    const QString& description() const { return m_description; }
    void setDescription(const QString& description);
    const std::optional<QString>& projectId() const { return m_projectId; }
    const std::optional<QString>& taskId() const { return m_taskId; }
    const std::vector<QString>& tagIds() const { return m_tagIds; }
    void setTagIds(std::vector<QString> tagIds);
    bool isBillable() const { return m_isBillable; }
    void setBillable(bool billable);
    const std::optional<std::vector<QuorvelKit::SplitPart>>& parts() const { return m_parts; }
    // The split editor's writes; one part or none left collapses the split.
    void setParts(std::vector<QuorvelKit::SplitPart> parts);
    const std::optional<std::vector<TimeStretch>>& stretches() const { return m_stretches; }
    // The banner's "separate": stretches replace any parts.
    void separate(std::vector<TimeStretch> stretches);
    // The list's "keep one".
    Q_INVOKABLE void keepOne();
    bool choosingSplit() const { return m_choosingSplit; }
    void setChoosingSplit(bool choosing);
    QuorvelAPI::Instant start() const { return m_start; }
    const std::optional<QuorvelAPI::Instant>& end() const { return m_end; }
    const QString& startText() const { return m_startText; }
    void setStartText(const QString& text);
    const QString& endText() const { return m_endText; }
    void setEndText(const QString& text);
    const std::optional<QString>& durationText() const { return m_durationText; }
    void setDurationText(std::optional<QString> text);
    // The typed duration, else the form's length ("1:30:00") to now while running.
    QString shownDuration() const;
    // "+1 day" while the end falls on a later day than the start; else "".
    QString endDayMark() const;
    const FormErrors& errors() const { return m_errors; }
    bool saving() const { return m_saving; }
    std::optional<Field> focus() const { return m_focus; }
    // Losing the duration's focus commits it.
    void setFocus(std::optional<Field> focus);
    std::optional<std::size_t> partFocus() const { return m_partFocus; }

    // ---- Filling and operations ----
    // Fills the form from the request; once, when the sheet is shown.
    Q_INVOKABLE void fill();
    // The project popover's choice; either may be none.
    void chooseProject(std::optional<QString> projectId, std::optional<QString> taskId);
    // The split popover's choice: two parts of 50 %.
    void splitWith(std::optional<QString> projectId, std::optional<QString> taskId);
    // The form's own project and task (none equals none).
    bool isTaken(const std::optional<QString>& projectId, const std::optional<QString>& taskId) const;
    // Back to one entry, from the first part.
    void collapseSplit();
    Q_INVOKABLE void describePerProject();
    Q_INVOKABLE void describeAllAsOne();
    void moveToDay(QuorvelKit::DayKey day);
    Q_INVOKABLE void commitStart();
    Q_INVOKABLE void commitEnd();
    Q_INVOKABLE void commitDuration();

    // ---- Time texts ----
    // Sets the times and writes both clock texts (End empty without an end).
    void setTimes(QuorvelAPI::Instant start, std::optional<QuorvelAPI::Instant> end);
    // A typed start on the start's own day; an untouched text keeps the start.
    std::optional<QuorvelAPI::Instant> parseStart(const QString& text) const;
    // A typed end after `start`, crossing midnight when typed earlier.
    std::optional<QuorvelAPI::Instant> parseEnd(const QString& text, QuorvelAPI::Instant start) const;
    // The clock text of an instant on the user's clock.
    QString clockText(QuorvelAPI::Instant instant) const;

    // ---- Footer, saving and delete ----
    static inline const QString orderMessage = QStringLiteral("The end must not be before the start.");
    static inline const QString stretchesMessage = QStringLiteral(
        "The start or end moved past where the entries meet. Go back to one entry and split it again.");
    // The footer's buttons from left to right ("Done" alone while locked).
    QStringList footerButtons() const;
    // "Add Entry", "Save and Stop" or "Save".
    QString mainTitle() const;
    // The main button (Return): "Done" closes a locked entry, else it saves;
    // nothing while a save runs.
    Q_INVOKABLE void defaultAction();
    // "Cancel", "Keep Running" and "Done": closes without saving; the
    // request goes from where it came (the review's, else the app model's).
    Q_INVOKABLE void close();
    // Checks, then saves in a task of its own that outlives the sheet.
    Q_INVOKABLE void save(bool stopping);
    // The same, awaited (tests). The checks run before it first suspends.
    QCoro::Task<void> saveNow(bool stopping);
    // The keys a failed save may show beside a field: those of the fields on screen.
    QSet<QString> shownKeys() const;
    // The details a save of one entry sends.
    QuorvelKit::EntryDetails saveDetails() const;
    // The stored description in typographic quotes, else "The entry".
    QString entryName() const;
    QString deleteMessage() const;
    bool confirmingDelete() const { return m_confirmingDelete; }
    Q_INVOKABLE void setConfirmingDelete(bool confirming);
    Q_INVOKABLE void deleteEntry();
    QCoro::Task<void> deleteNow();

    // ---- For the sheet's QML ----
    QuorvelKit::Tracker* tracker() const;
    // The rules' lock message while locked; empty otherwise or without rules.
    QString lockNotice() const;
    bool showsSplitButton() const { return !isLocked(); }
    bool showsDescriptionReach() const { return m_parts.has_value() && !isLocked(); }
    bool showsParts() const { return m_parts.has_value(); }
    bool showsStretches() const { return m_stretches.has_value(); }
    // The split advisor's suggestion for the form, unless dismissed or
    // already matched within 5 points per project.
    std::optional<QuorvelKit::SplitSuggestion> suggestion() const;
    bool showsSuggestion() const;
    QVariant suggestionValue() const;
    int partCount() const { return m_parts ? int(m_parts->size()) : 0; }
    // Parts as maps: projectId, taskId (null for none), isBillable, percent,
    // description (absent: none), and the catalog's name and color.
    QVariantList partsValue() const;
    void setPartsValue(const QVariantList& parts);
    // The separate entries' stretches (none while the form has none), as the
    // stretch list takes them.
    std::vector<TimeStretch> stretchList() const { return m_stretches.value_or(std::vector<TimeStretch>{}); }
    QVariant partFocusValue() const;
    // The messages by part index ("0".."5"), for the split editor.
    QVariantMap partErrors() const;
    // The banner's "Split" and "Separate": the parts (a list of SplitPart, or
    // of maps as `partsValue` gives them) or the stretches, as the banner
    // hands them.
    Q_INVOKABLE void applyParts(const QVariant& parts);
    Q_INVOKABLE void applyStretches(const std::vector<Quorvel::TimeStretch>& stretches) { separate(stretches); }
    bool isExisting() const { return m_editing.entry.has_value(); }
    QDateTime startValue() const;
    // The end, invalid while running.
    QDateTime endValue() const;
    // Dismisses the suggestion of the edited entry ("Keep as Is").
    Q_INVOKABLE void dismissSuggestion();
    QVariant projectIdValue() const;
    QVariant taskIdValue() const;
    bool hasProject() const { return project(m_projectId) != nullptr; }
    QString projectName() const;
    QString projectColor() const;
    QString taskName() const;
    // "Choose project", else "Project: " and its name.
    QString projectAccessibleName() const;
    // The message under "projectId", else under "taskId".
    QString projectError() const;
    QStringList tagIdsValue() const;
    void setTagIdsValue(const QStringList& ids);
    // Each tag's name, "…" for a tag the catalog lacks.
    QStringList tagNames() const;
    bool choosingProject() const { return m_choosingProject; }
    void setChoosingProject(bool choosing);
    bool choosingTags() const { return m_choosingTags; }
    void setChoosingTags(bool choosing);
    DayPickerModel* dayPicker() const { return m_dayPicker; }
    // The Start and End fields: their texts are `startText` and `endText`;
    // a commit runs commitStart or commitEnd, Return the main button.
    ClockFieldModel* startField() const { return m_startField; }
    ClockFieldModel* endField() const { return m_endField; }
    int clockWidth() const;
    bool durationFocused() const { return m_focus == Field::duration; }
    void setDurationFocused(bool focused);
    bool descriptionFocused() const { return m_focus == Field::description; }
    void setDescriptionFocused(bool focused);
    // The duration ticks each second only while an existing running entry is edited.
    bool ticksEverySecond() const { return m_editing.entry && !m_editing.entry->stop; }
    // From start to end, or to now while running.
    double seconds() const;
    bool showsStopTimer() const;
    bool showsDelete() const { return m_editing.entry.has_value() && !isLocked(); }
    QString cancelTitle() const;
    // The pickers' choices (null for none).
    Q_INVOKABLE void chooseProjectValue(const QVariant& projectId, const QVariant& taskId);
    Q_INVOKABLE void splitWithValue(const QVariant& projectId, const QVariant& taskId);
    Q_INVOKABLE bool isTakenValue(const QVariant& projectId, const QVariant& taskId) const;
    // A picker's choices reach the editor itself, so that a creation that
    // ends after its popover closed still sets the project, the split or
    // the tags (the popover's picker is gone by then).
    Q_INVOKABLE void attachProjectPicker(Quorvel::ProjectPickerModel* picker);
    Q_INVOKABLE void attachSplitPicker(Quorvel::ProjectPickerModel* picker);
    Q_INVOKABLE void attachTagPicker(Quorvel::TagPickerModel* picker);
    Q_INVOKABLE void setDurationTyped(const QString& text);
    // Restarts the advisor's loading of the entry's two days when their key moved.
    void refreshAdvice();

signals:
    void changed();

private:
    std::optional<QuorvelKit::EntryRules> rules() const;
    const QuorvelAPI::ProjectResponse* project(const std::optional<QString>& id) const;
    bool projectBillable(const std::optional<QString>& id, bool otherwise) const;
    // The app model's (server-corrected) present, else the tracker's.
    QuorvelAPI::Instant now() const;
    Notices* notices() const;
    std::optional<std::size_t> firstUndescribedPart() const;
    void focusDescriptionLater();
    void putPartErrors(const std::vector<QuorvelKit::SplitPart>& parts);
    QCoro::Task<void> saveStretches(std::vector<TimeStretch> stretches, std::optional<QuorvelAPI::Instant> end,
                                    bool stopping);
    void setSaving(bool saving);
    void makeClockFields(const QuorvelKit::UserTime& time);

    QPointer<AppModel> m_app;
    QPointer<QuorvelKit::Tracker> m_tracker;
    // The desktop's split advisor, when a desktop was given.
    QPointer<SplitAdvisor> m_advisor;
    QPointer<ProposalReviewModel> m_review;
    EntryEditing m_editing;
    DayPickerModel* m_dayPicker = nullptr;
    ClockFieldModel* m_startField = nullptr;
    ClockFieldModel* m_endField = nullptr;
    KeyedTask<SplitAdvisorKeys::Request> m_advice;

    QString m_description;
    std::optional<QString> m_projectId;
    std::optional<QString> m_taskId;
    std::vector<QString> m_tagIds;
    bool m_isBillable = false;
    std::optional<std::vector<QuorvelKit::SplitPart>> m_parts;
    std::optional<std::vector<TimeStretch>> m_stretches;
    bool m_choosingSplit = false;
    QuorvelAPI::Instant m_start;
    std::optional<QuorvelAPI::Instant> m_end;
    QString m_startText;
    QString m_endText;
    std::optional<QString> m_durationText;
    FormErrors m_errors;
    bool m_saving = false;
    bool m_confirmingDelete = false;
    bool m_choosingProject = false;
    bool m_choosingTags = false;
    std::optional<Field> m_focus;
    std::optional<std::size_t> m_partFocus;
    ActionRunner* m_actions = new ActionRunner(this);
};

} // namespace Quorvel
