#pragma once

#include "Coding/Instant.h"
#include "Records/TimeEntryResponse.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

Q_MOC_INCLUDE("Timer/RunningStartModel.h")

namespace QCoro {
template <typename T>
class Task;
}

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class RunningStartModel;
class Ticker;

// The running entry's elapsed time ("0:05:07", hours not wrapped at 24, 0
// before the start), redrawn every second, as a button that opens the start
// editor. The editor is made afresh at each opening and dropped when it is
// done or closed. Main thread only.
class RunningDurationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The timer bar makes the running duration.")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(Quorvel::RunningStartModel* startEditor READ startEditor NOTIFY editingChanged)
    Q_PROPERTY(QString help READ help CONSTANT)

public:
    using OnChangeStart = std::function<QCoro::Task<void>(QuorvelAPI::Instant)>;
    using Clock = std::function<QuorvelAPI::Instant()>;

    RunningDurationModel(QuorvelKit::Tracker* tracker, OnChangeStart onChangeStart, QObject* parent = nullptr);
    ~RunningDurationModel() override;

    void setEntry(const QuorvelAPI::TimeEntryResponse& entry);
    // AppClock::now unless a test sets another; the editor gets it too.
    void setClock(Clock clock);
    Ticker* ticker() const { return m_ticker; }

    const QString& text() const { return m_text; }
    bool editing() const { return m_editing; }
    // Opening makes the start editor; closing drops it.
    void setEditing(bool editing);
    RunningStartModel* startEditor() const;
    QString help() const { return QStringLiteral("Change start time"); }

    // The text for the clock's now.
    Q_INVOKABLE void refresh();

signals:
    void textChanged();
    void editingChanged();

private:
    QPointer<QuorvelKit::Tracker> m_tracker;
    OnChangeStart m_onChangeStart;
    Clock m_clock;
    std::optional<QuorvelAPI::TimeEntryResponse> m_entry;
    Ticker* m_ticker;
    QString m_text = QStringLiteral("0:00:00");
    bool m_editing = false;
    QPointer<RunningStartModel> m_editor;
};

} // namespace Quorvel
