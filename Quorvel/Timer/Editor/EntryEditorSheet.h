#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Timer/Editor/EntryEditorModel.h")
Q_MOC_INCLUDE("AgentProposals/ProposalReviewModel.h")

namespace QuorvelKit {
class Tracker;
}

namespace Quorvel {

class AppModel;
class Desktop;
class EntryEditorModel;
class ProposalReviewModel;

// Makes the entry editor's model for the sheet that shows it: from the app
// model's `editing` (the main window), or from a proposals review's own
// request when `review` is set. It makes one editor per request, filled
// once, and drops it when the request goes. The editor gets the sheet's
// inputs as they are when the request comes; its close clears the request.
// Main thread only.
class EntryEditorSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::ProposalReviewModel* review READ review WRITE setReview NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::EntryEditorModel* editor READ editor NOTIFY editorChanged)

public:
    explicit EntryEditorSheet(QObject* parent = nullptr);
    ~EntryEditorSheet() override;

    AppModel* app() const { return m_app; }
    void setApp(AppModel* app);
    Desktop* desktop() const { return m_desktop; }
    void setDesktop(Desktop* desktop);
    QuorvelKit::Tracker* tracker() const;
    void setTracker(QuorvelKit::Tracker* tracker);
    ProposalReviewModel* review() const { return m_review; }
    void setReview(ProposalReviewModel* review);

    EntryEditorModel* editor() const { return m_editor; }

signals:
    void inputsChanged();
    void editorChanged();

private:
    void follow();

    QPointer<AppModel> m_app;
    QPointer<Desktop> m_desktop;
    QPointer<QuorvelKit::Tracker> m_tracker;
    QPointer<ProposalReviewModel> m_review;
    QPointer<EntryEditorModel> m_editor;
    InputConnections m_sourceConnections;
};

} // namespace Quorvel
