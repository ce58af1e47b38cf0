#pragma once

#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

namespace QuorvelKit {
struct AgentProposal;
}

namespace Quorvel {

class AppModel;
class Desktop;

// The banner over the main window's sections while proposals wait in the
// open workspace: who proposed what ("Codex proposed 2 new entries and 1
// change."), and "Review…", which opens the review and does nothing else.
// Shown only while the app model has a tracker and the inbox lists
// proposals of its workspace; worked out again when either changes.
class ProposalBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY inputsChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The first sentence, set in semibold; the second follows in regular weight.
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    // Both as the banner's styled text: the headline in bold, escaped.
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    explicit ProposalBannerModel(QObject* parent = nullptr);
    ~ProposalBannerModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);

    bool shown() const { return !m_headline.isEmpty(); }
    QString headline() const { return m_headline; }
    static QString detail() { return QStringLiteral(" Nothing is saved until you add it."); }
    QString message() const;

    // Who proposed the proposals: the one client name they share (the first
    // proposal's, "An agent" when it names none or an empty one), else "Your
    // agents". An empty name and no name count as the same.
    static QString subject(const std::vector<QuorvelKit::AgentProposal>& proposals);
    // The subject, " proposed ", the summary and "."; "" for none.
    static QString headlineFor(const std::vector<QuorvelKit::AgentProposal>& proposals);

    // "Review…": opens the review.
    Q_INVOKABLE void review();

signals:
    void inputsChanged();
    void changed();

private:
    void follow();
    void update();

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    InputConnections m_connections;
    QString m_headline;
};

} // namespace Quorvel
