#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")
Q_MOC_INCLUDE("Services/Desktop/Desktop.h")
Q_MOC_INCLUDE("Calendar/CalendarState.h")
Q_MOC_INCLUDE("Reports/ReportsState.h")
Q_MOC_INCLUDE("AppActivation.h")

namespace QuorvelPlatform {
class AppActivation;
}

namespace Quorvel {

class AppModel;
class CalendarState;
class Desktop;
class ReportsState;

// The main window's logic: which sheet and which offer card show (by the
// app model's and the desktop controller's state), the window's title and
// the detail column's key, telling the desktop controller when the running
// entry changes, and a refresh when the app becomes active.
class MainViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(Sheet sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetName READ sheetName NOTIFY sheetChanged)
    Q_PROPERTY(OfferCard offerCard READ offerCard NOTIFY offerCardChanged)
    Q_PROPERTY(QString offerCardName READ offerCardName NOTIFY offerCardChanged)
    // The day review is open: it shows in place of the sidebar and the
    // detail column, and the sheets (the editor of a review item) go over it.
    Q_PROPERTY(bool reviewing READ reviewing NOTIFY reviewingChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The shown screen's subtitle (the timer's running entry), "" for none.
    // It stays out of the window's title, which is the section's name.
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)
    // The current workspace's id ("" without one): the detail column is
    // built anew when it changes.
    Q_PROPERTY(QString workspaceId READ workspaceId NOTIFY workspaceIdChanged)
    Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY workspaceChanged)
    Q_PROPERTY(bool hasTracker READ hasTracker NOTIFY trackerChanged)
    Q_PROPERTY(QString runningEntryId READ runningEntryId NOTIFY runningEntryIdChanged)
    // The sidebar's rows: for each group a heading row ("kind": "heading",
    // "title"), then its sections ("kind": "section", "title", "symbol", "rawValue").
    Q_PROPERTY(QVariantList sidebarRows READ sidebarRows CONSTANT)
    // The selected section's raw value.
    Q_PROPERTY(QString sectionName READ sectionName NOTIFY titleChanged)
    // The sidebar timer has its place on every section but Timer.
    Q_PROPERTY(bool showsSidebarTimer READ showsSidebarTimer NOTIFY titleChanged)

public:
    // The sheets in order of precedence.
    enum class Sheet { none, editor, proposals, onboarding };
    Q_ENUM(Sheet)
    enum class OfferCard { none, split, drift };
    Q_ENUM(OfferCard)

    explicit MainViewModel(QObject* parent = nullptr);
    ~MainViewModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    // Where activations come from; the app's (Qt's application state) unless
    // one is set. Not owned.
    void setActivation(QuorvelPlatform::AppActivation* activation);

    Sheet sheet() const { return m_sheet; }
    QString sheetName() const;
    OfferCard offerCard() const { return m_offerCard; }
    bool reviewing() const { return m_reviewing; }
    QString offerCardName() const;
    // The selected section's title, whatever its screen's subtitle.
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);
    QString workspaceId() const { return m_workspaceId; }
    QString workspaceName() const { return m_workspaceName; }
    bool hasTracker() const;
    static QVariantList sidebarRows();
    QString sectionName() const;
    bool showsSidebarTimer() const;
    // Selecting a sidebar row: the app model's section (remembered as "section").
    Q_INVOKABLE void selectSection(const QString& rawValue);
    QString runningEntryId() const { return m_running.value_or(QString()); }

    // Closing the sheet on show writes what closes it: the editing record,
    // the proposals review or the onboarding ends.
    Q_INVOKABLE void closeSheet();
    // The kept screen states of the tracker's workspace (null without a tracker).
    Q_INVOKABLE Quorvel::CalendarState* calendarState() const;
    Q_INVOKABLE Quorvel::ReportsState* reportsState() const;
    // The screen of the section with this raw value (its row's view; empty
    // for no section) and what it starts with: the tracker (`tracker`) and
    // the parameters its row names, from this model ("workspaceName", the
    // kept "calendarState" and "reportsState").
    Q_INVOKABLE static QString sectionScreen(const QString& rawValue);
    Q_INVOKABLE QVariantMap sectionProperties(const QString& rawValue) const;
    // The detail column built the section's content.
    Q_INVOKABLE void sectionDrawn(const QString& rawValue) const;

    // The running entry's id ("" when none, or no tracker).
    static std::optional<QString> runningId(const AppModel& model);
    static Sheet sheetFor(bool editing, bool reviewingProposals, bool dayReview, bool onboarding);
    static OfferCard offerCardFor(bool tracker, bool editing, bool splitOffer, bool driftOffer);

signals:
    void modelChanged();
    void desktopChanged();
    void sheetChanged();
    void offerCardChanged();
    void reviewingChanged();
    void titleChanged();
    void subtitleChanged();
    void workspaceChanged();
    void workspaceIdChanged();
    void trackerChanged();
    void runningEntryIdChanged();

private:
    void update();
    void followTracker();
    void followRunning(bool firstShow);
    void activated();

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    QPointer<QuorvelPlatform::AppActivation> m_activation;
    QuorvelPlatform::AppActivation* m_ownActivation = nullptr;
    QMetaObject::Connection m_activationConnection;
    QMetaObject::Connection m_trackerConnection;
    Sheet m_sheet = Sheet::none;
    OfferCard m_offerCard = OfferCard::none;
    bool m_reviewing = false;
    QString m_title;
    QString m_subtitle;
    QString m_workspaceId;
    QString m_workspaceName;
    std::optional<QString> m_running;
    bool m_followed = false;
};

} // namespace Quorvel
