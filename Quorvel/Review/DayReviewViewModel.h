#pragma once

#include "Kit/InputConnections.h"
#include "Kit/KeyedTask.h"
#include "Services/Review/ReviewItem.h"
#include "Services/Review/ReviewOutcome.h"
#include "Time/DayKey.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class ActionRunner;
class Desktop;

// The day review screen's model. It holds only the view state (the
// selection and its last known position, the items being saved, whether
// Take All runs and whether the scope's load ended); everything else is
// worked out from the desktop controller on every read: the pending and
// answered items, what can be taken, the days listed, the texts, the Take
// All button and the progress. It follows the desktop's review, the
// advisor, the tracker and the notices, and raises `changed` on each of
// their changes. The scope is the desktop's `reviewing`; paging, the
// Day/Week switch and Close rewrite it. Keys go through `handleKey`.
class DayReviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputChanged)

    Q_PROPERTY(QString selected READ selected NOTIFY stateChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY stateChanged)
    Q_PROPERTY(QStringList busy READ busyIds NOTIFY stateChanged)
    Q_PROPERTY(bool takingAll READ takingAll NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)

    Q_PROPERTY(bool isWeek READ isWeek WRITE setWeek NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(int answeredCount READ answeredCount NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString takeAllLabel READ takeAllLabel NOTIFY changed)
    Q_PROPERTY(QString takeAllHelp READ takeAllHelp NOTIFY changed)
    Q_PROPERTY(bool takeAllEnabled READ takeAllEnabled NOTIFY changed)
    Q_PROPERTY(bool nextDisabled READ nextDisabled NOTIFY changed)
    Q_PROPERTY(QString previousHelp READ previousHelp NOTIFY changed)
    Q_PROPERTY(QString nextHelp READ nextHelp NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool allDone READ allDone NOTIFY changed)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY changed)
    Q_PROPERTY(bool showsKeyHints READ showsKeyHints NOTIFY changed)
    // One map per listed day: "day", "heading" (week only), "countText",
    // "items" (the day's pending ReviewItem values, for its strip) and
    // "rows", maps of "kind" ("item", "done" or "entry"), "id", "itemId",
    // "item" (item rows), "done" (DayReviewView::doneRow) and "context"
    // (DayReviewView::contextRow). Announced only when it differs.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)

public:
    explicit DayReviewViewModel(QObject* parent = nullptr);
    ~DayReviewViewModel() override;

    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);

    // ---- View state ----
    QString selected() const { return m_selected.value_or(QString()); }
    const std::optional<QString>& selection() const { return m_selected; }
    int selectedIndex() const { return m_selectedIndex; }
    QStringList busyIds() const;
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    bool takingAll() const { return m_takingAll; }
    bool loaded() const { return m_loaded; }

    // ---- Worked out on every read ----
    std::vector<QuorvelKit::DayKey> days() const;
    std::vector<ReviewItem> pending() const;
    std::vector<ReviewOutcome> answered() const;
    std::vector<ReviewItem> takeable() const;
    std::vector<QuorvelKit::DayKey> listDays() const;
    QuorvelKit::DayKey today() const;
    // The day the selected item starts on, else the scope's last day not
    // after today, else its first day.
    std::optional<QuorvelKit::DayKey> selectedDay() const;

    bool isWeek() const { return days().size() > 1; }
    QString title() const;
    QString subtitle() const;
    int pendingCount() const { return int(pending().size()); }
    int answeredCount() const { return int(answered().size()); }
    int total() const { return pendingCount() + answeredCount(); }
    QString progressText() const;
    QString takeAllLabel() const;
    QString takeAllHelp() const;
    bool takeAllEnabled() const;
    bool nextDisabled() const;
    QString previousHelp() const;
    QString nextHelp() const;
    bool isEmpty() const { return total() == 0; }
    QString emptyTitle() const;
    QString emptySymbol() const;
    QString emptyText() const;
    bool allDone() const { return pendingCount() == 0 && answeredCount() > 0; }
    bool showsNotice() const;
    bool showsKeyHints() const { return !showsNotice() && pendingCount() > 0; }
    QVariantList sections() const { return m_sections; }

    // ---- Actions ----
    // −1 for the previous day or week, +1 for the next.
    Q_INVOKABLE void page(int direction);
    void setWeek(bool week);
    // Saves the item as offered unless it is being saved.
    Q_INVOKABLE void take(const QString& itemId);
    Q_INVOKABLE void takeAll();
    Q_INVOKABLE void change(const QString& itemId);
    Q_INVOKABLE void notNow(const QString& itemId);
    Q_INVOKABLE void undo(const QString& itemId);
    Q_INVOKABLE void close();
    // A click on a row or a mark: the selection alone, not its position.
    Q_INVOKABLE void select(const QString& itemId);
    // The screen appeared: with nothing selected, the first pending item.
    Q_INVOKABLE void appear();
    // A key press or repeat; whether it was handled.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // The pending ids changed: the selection stays on its item, else moves
    // to the item now at its last position.
    void keepSelection(const QStringList& ids);

signals:
    void inputChanged();
    void stateChanged();
    void changed();
    void sectionsChanged();
    // The selection moved to this id; the view scrolls it to the centre.
    void selectionMoved(const QString& id);

private:
    void follow();
    void refresh();
    void load();
    void setSelection(std::optional<QString> id);
    std::optional<ReviewItem> pendingItem(const QString& id) const;
    QuorvelKit::Tracker* trackerPointer() const;

    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_connections;

    std::optional<QString> m_selected;
    int m_selectedIndex = 0;
    QSet<QString> m_busy;
    bool m_takingAll = false;
    bool m_loaded = false;
    KeyedTask<QString> m_load;

    // What was last announced, to tell a change.
    std::optional<QStringList> m_pendingIds;
    QVariantList m_sections;
    bool m_refreshing = false;
    bool m_again = false;
    // Taking items; what the desktop does not announce itself becomes a notice.
    ActionRunner* m_actions = nullptr;
};

} // namespace Quorvel
