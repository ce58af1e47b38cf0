#pragma once

#include "Activity/ActivityRepository.h"
#include "Kit/InputConnections.h"
#include "Services/Review/ReviewItem.h"
#include "Services/SplitApplier/SplitApplier.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

Q_MOC_INCLUDE("Review/ChangeLineModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Services/SplitAdvisor/SplitAdvisor.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class ChangeLineModel;
class Desktop;
class SplitAdvisor;

// The day review's row: one card per pending item. Everything the card
// shows is worked out here from the item, the tracker and the split advisor
// on every change of them: readiness, the stripe, the header, the change
// line, the notes, the times and the buttons with their styles, enabled
// states and help texts. The card binds no keys; its buttons go through
// `press`, which raises the row's three requests. The repository questions
// of a split open one project picker at a time (`linking`).
class ReviewRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputChanged)
    Q_PROPERTY(Quorvel::SplitAdvisor* splits READ splits WRITE setSplits NOTIFY inputChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputChanged)
    // A ReviewItem, handed through QML untouched.
    Q_PROPERTY(QVariant item READ itemValue WRITE setItemValue NOTIFY inputChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY inputChanged)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor WRITE setSecondaryColor NOTIFY inputChanged)

    Q_PROPERTY(QString itemId READ itemId NOTIFY changed)
    // "ready", "unlinked" or "details".
    Q_PROPERTY(QString readiness READ readiness NOTIFY changed)
    Q_PROPERTY(bool hasEntry READ hasEntry NOTIFY changed)
    Q_PROPERTY(bool stripeHatched READ stripeHatched NOTIFY changed)
    Q_PROPERTY(QColor stripeColor READ stripeColor NOTIFY changed)
    // The entry's description, or "No description" (`descriptionMissing`).
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool descriptionMissing READ descriptionMissing NOTIFY changed)
    // "split", "project" or "none".
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString projectName READ projectName NOTIFY changed)
    Q_PROPERTY(QString projectColor READ projectColor NOTIFY changed)
    Q_PROPERTY(QString taskName READ taskName NOTIFY changed)
    // For SplitLabel: maps of "name", "color" and "percent".
    Q_PROPERTY(QVariantList splitParts READ splitParts NOTIFY changed)
    Q_PROPERTY(QString timesText READ timesText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    // The notes by kind of item (a drift's statement, untracked work without
    // a project), before the hint and the blocker.
    Q_PROPERTY(QStringList notes READ notes NOTIFY changed)
    Q_PROPERTY(bool showsEvidence READ showsEvidence NOTIFY changed)
    // For the EvidenceStrip of a split offer: its SplitSuggestion and the
    // tracker's UserTime, handed through QML untouched.
    Q_PROPERTY(QVariant suggestion READ suggestion NOTIFY changed)
    Q_PROPERTY(QVariant time READ timeValue NOTIFY changed)
    Q_PROPERTY(QString weakHint READ weakHint NOTIFY changed)
    Q_PROPERTY(QString blockerNote READ blockerNote NOTIFY changed)
    // "Choose a project for " and each repository's name, in part order.
    Q_PROPERTY(QStringList repositoryQuestions READ repositoryQuestions NOTIFY changed)
    Q_PROPERTY(QStringList pickerPlaceholders READ pickerPlaceholders NOTIFY changed)
    // The index of the repository whose picker is open; -1 for none.
    Q_PROPERTY(int linking READ linking NOTIFY linkingChanged)
    // Maps of "title", "action" ("notNow", "change", "take"), "style"
    // ("borderless", "default", "brand"), "enabled" and "help", in order.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(Quorvel::ChangeLineModel* changeLine READ changeLine CONSTANT)

public:
    explicit ReviewRowModel(QObject* parent = nullptr);
    ~ReviewRowModel() override;

    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    SplitAdvisor* splits() const;
    void setSplits(SplitAdvisor* splits);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QVariant itemValue() const;
    void setItemValue(const QVariant& item);
    void setItem(std::optional<ReviewItem> item);
    const std::optional<ReviewItem>& item() const { return m_item; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    QColor secondaryColor() const { return m_secondary; }
    void setSecondaryColor(const QColor& color);

    QString itemId() const { return m_item ? m_item->id() : QString(); }
    QString readiness() const { return m_readiness; }
    // The answer of DayReview::prepare the row shows.
    const std::optional<SplitApplier::Blocker>& blocker() const { return m_blocker; }
    bool hasEntry() const { return m_hasEntry; }
    bool stripeHatched() const { return m_stripeHatched; }
    QColor stripeColor() const { return m_stripeColor; }
    QString description() const { return m_description; }
    bool descriptionMissing() const { return m_descriptionMissing; }
    QString label() const { return m_label; }
    QString projectName() const { return m_projectName; }
    QString projectColor() const { return m_projectColor; }
    QString taskName() const { return m_taskName; }
    QVariantList splitParts() const { return m_splitParts; }
    QString timesText() const { return m_timesText; }
    QString durationText() const { return m_durationText; }
    QStringList notes() const { return m_notes; }
    bool showsEvidence() const { return m_showsEvidence; }
    QVariant suggestion() const;
    QVariant timeValue() const;
    QString weakHint() const { return m_weakHint; }
    QString blockerNote() const { return m_blockerNote; }
    QStringList repositoryQuestions() const { return m_questions; }
    QStringList pickerPlaceholders() const { return m_placeholders; }
    const std::vector<QuorvelKit::ActivityRepository>& repositories() const { return m_unlinked; }
    int linking() const;
    QVariantList buttons() const { return m_buttons; }
    ChangeLineModel* changeLine() const { return m_changeLine; }

    // The note under the card for what DayReview::prepare answered: none
    // when ready; for a missing project only an untracked block's; else the
    // sentence with what to do in the editor.
    static std::optional<QString> blockerNote(const std::optional<SplitApplier::Blocker>& blocker,
                                              const ReviewItem& item);
    // "The logs back this only lightly: 13% of the time, few prompts.", or
    // none for a strong suggestion.
    static std::optional<QString> weakHint(const QuorvelKit::SplitSuggestion& suggestion);

    // A button's action: "take", "change" or "notNow" raises its request.
    Q_INVOKABLE void press(const QString& action);
    // Opens the picker of the repository at `index`.
    Q_INVOKABLE void startLinking(int index);
    // The picker closed, whatever closed it.
    Q_INVOKABLE void stopLinking();
    // The picker's choice for the repository being linked: a project links
    // it (the task is not passed on), none unlinks it. Closes the picker.
    Q_INVOKABLE void chooseProject(const QVariant& projectId, const QVariant& taskId);
    // The picker's ignore choice for the repository being linked.
    Q_INVOKABLE void ignoreRepository();

signals:
    void inputChanged();
    void changed();
    void linkingChanged();
    void takeRequested();
    void changeRequested();
    void notNowRequested();

private:
    // Works everything out again; a change signalled meanwhile (asking the
    // advisor may notify) makes one more pass, never a nested one.
    void recompute();
    void recomputeOnce();
    void follow();

    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<SplitAdvisor> m_splits;
    QPointer<Desktop> m_desktop;
    std::optional<ReviewItem> m_item;
    bool m_busy = false;
    QColor m_secondary{128, 128, 128};
    InputConnections m_connections;

    std::optional<SplitApplier::Blocker> m_blocker;
    QString m_readiness = QStringLiteral("ready");
    bool m_hasEntry = false;
    bool m_stripeHatched = false;
    QColor m_stripeColor;
    QString m_description;
    bool m_descriptionMissing = false;
    QString m_label = QStringLiteral("none");
    QString m_projectName;
    QString m_projectColor;
    QString m_taskName;
    QVariantList m_splitParts;
    QString m_timesText;
    QString m_durationText;
    QStringList m_notes;
    bool m_showsEvidence = false;
    QString m_weakHint;
    QString m_blockerNote;
    QStringList m_questions;
    QStringList m_placeholders;
    std::vector<QuorvelKit::ActivityRepository> m_unlinked;
    std::optional<QuorvelKit::ActivityRepository> m_linking;
    QVariantList m_buttons;
    QVariantList m_shown; // what was last announced
    bool m_computing = false;
    bool m_again = false;
    ChangeLineModel* m_changeLine;
};

} // namespace Quorvel
