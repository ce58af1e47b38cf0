#pragma once

#include "Activity/ActivityRepository.h"
#include "Kit/InputConnections.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

Q_MOC_INCLUDE("Catalog/Pickers/ProjectPickerModel.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class Desktop;
class ProjectPickerModel;

// The suggestion banner of the entry editor: its title, the split buttons
// with their states and help, one row per part (colour, name, percent, time
// and its control), the note on where the work moved, and what its buttons
// hand back. It never saves an entry: `applied` carries the shares (the
// opaque list of SplitPart) and `separated` the stretches (the opaque list of
// TimeStretch). A repository's project, its being ignored and its branch
// rules are saved at once through the desktop. `hasSeparate` and
// `hasDismiss` say whether the host gave those actions. Main thread only.
class SplitSuggestionBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(QVariant suggestion READ suggestion WRITE setSuggestion NOTIFY inputsChanged)
    Q_PROPERTY(bool hasSeparate READ hasSeparate WRITE setHasSeparate NOTIFY inputsChanged)
    Q_PROPERTY(bool hasDismiss READ hasDismiss WRITE setHasDismiss NOTIFY inputsChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY inputsChanged)
    Q_PROPERTY(QVariant timeValue READ timeValue NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(bool showsTwoButtons READ showsTwoButtons NOTIFY inputsChanged)
    Q_PROPERTY(QString sharesTitle READ sharesTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString separateTitle READ separateTitle NOTIFY inputsChanged)
    Q_PROPERTY(bool sharesEnabled READ sharesEnabled NOTIFY inputsChanged)
    Q_PROPERTY(bool separateEnabled READ separateEnabled NOTIFY inputsChanged)
    Q_PROPERTY(QString sharesHelp READ sharesHelp NOTIFY inputsChanged)
    Q_PROPERTY(QString separateHelp READ separateHelp NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY inputsChanged)
    Q_PROPERTY(QString workMovedNote READ workMovedNote NOTIFY inputsChanged)
    Q_PROPERTY(int linking READ linking WRITE setLinking NOTIFY stateChanged)
    Q_PROPERTY(QVariant branchRules READ branchRules NOTIFY stateChanged)

public:
    // What a project chosen for a repository does: with a project it links
    // the repository; without one it unlinks it. The day review's row gives
    // the same answer; the default works through the desktop.
    using ChooseProject = std::function<void(const std::optional<QString>& projectId,
                                             const std::optional<QString>& taskId, Desktop* desktop,
                                             const QuorvelKit::ActivityRepository& repository)>;

    explicit SplitSuggestionBannerModel(QObject* parent = nullptr);

    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    QVariant suggestion() const { return m_suggestion; }
    void setSuggestion(const QVariant& suggestion);
    bool hasSeparate() const { return m_hasSeparate; }
    void setHasSeparate(bool has);
    bool hasDismiss() const { return m_hasDismiss; }
    void setHasDismiss(bool has);
    QColor secondary() const { return m_secondary; }
    void setSecondary(const QColor& secondary);

    // The tracker's time settings, for the strip.
    QVariant timeValue() const;
    QString title() const;
    // The shares button and the separate button (else the one "Split").
    bool showsTwoButtons() const;
    QString sharesTitle() const;
    QString separateTitle() const;
    bool sharesEnabled() const;
    bool separateEnabled() const;
    QString sharesHelp() const;
    QString separateHelp() const;
    // Per part: "color", "name", "percentText", "durationText", "help",
    // "control" ("link", "branch" or ""), "chooseHelp", "placeholder",
    // "branchHelp", "branchLabel".
    QVariantList rows() const;
    // Empty when the note is not shown.
    QString workMovedNote() const;
    // The help of the time of part `index`.
    QString partHelp(int index) const;

    // The row whose repository's picker is open, -1 when none.
    int linking() const { return m_linking; }
    void setLinking(int row);
    // The repository whose branch rules are being edited (a map with
    // "repository"), or null.
    QVariant branchRules() const;

    Q_INVOKABLE void applyShares();
    Q_INVOKABLE void separate();
    Q_INVOKABLE void chooseProject(int row, const QVariant& projectId, const QVariant& taskId);
    // A row's picker reports to this model, which outlives the popover: a
    // project created after the popover closed still links the row.
    Q_INVOKABLE void attachPicker(Quorvel::ProjectPickerModel* picker, int row);
    Q_INVOKABLE void ignore(int row);
    Q_INVOKABLE void editBranchRules(int row);
    Q_INVOKABLE void closeBranchRules();

signals:
    void inputsChanged();
    void stateChanged();
    void applied(const QVariant& parts);
    void separated(const QVariant& stretches);

private:
    std::optional<QuorvelKit::ActivityRepository> rowRepository(int row) const;

    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    InputConnections m_trackerConnections;
    QVariant m_suggestion;
    bool m_hasSeparate = false;
    bool m_hasDismiss = false;
    QColor m_secondary = QColor(128, 128, 128);
    int m_linking = -1;
    std::optional<QuorvelKit::ActivityRepository> m_branchRules;
    ChooseProject m_chooseProject;
};

} // namespace Quorvel
