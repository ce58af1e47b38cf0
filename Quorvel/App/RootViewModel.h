#pragma once

#include "Kit/ActionModel.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_MOC_INCLUDE("Services/Desktop/Desktop.h")

class QProcessEnvironment;

namespace Quorvel {

class AppModel;
class Desktop;

// Whether the process runs inside a unit-test host: its environment holds
// "XCTestConfigurationFilePath" or "XCTestBundlePath" (the values are not
// read). Such a process starts nothing on its own.
bool isRunningTests(const QProcessEnvironment& environment);

// The window's content by the app model's phase, the message of the question
// before a sign-out that would lose unsent changes, and the start task.
class RootViewModel : public ActionModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Quorvel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(Quorvel::Desktop* desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // The screen's enum name ("progress", "signIn" …), which QML compares.
    Q_PROPERTY(QString screenName READ screenName NOTIFY screenChanged)
    Q_PROPERTY(QString signOutMessage READ signOutMessage NOTIFY signOutMessageChanged)
    // Whether the app runs inside a unit-test host (the app's own answer,
    // from the environment it was given): then the start task starts nothing.
    Q_PROPERTY(bool testHost MEMBER m_testHost NOTIFY testHostChanged)

public:
    enum class Screen { progress, signIn, unavailable, main, noWorkspace };
    Q_ENUM(Screen)

    explicit RootViewModel(QObject* parent = nullptr);
    ~RootViewModel() override;

    AppModel* model() const;
    void setModel(AppModel* model);
    Desktop* desktop() const;
    void setDesktop(Desktop* desktop);
    // Gives the desktop controller the way to open the window (shown,
    // raised and activated), replacing the one it had.
    Q_INVOKABLE void attachWindow(QObject* window);
    Screen screen() const { return m_screen; }
    QString screenName() const;
    // The question's message for the open account's unsent changes (0 without
    // one; an unknown number when its outbox could not read what it kept).
    QString signOutMessage() const;
    // For a number of unsent changes; none: the number is not known.
    static QString signOutMessage(std::optional<int> unsent);

    // The start task: starts the app model, except in a unit-test host.
    Q_INVOKABLE void start();
    // "Sign Out Anyway": signs out, dropping the unsent changes.
    Q_INVOKABLE void signOutAnyway();
    // "Try Again" on the unavailable screen: loads the account again; `busy`
    // while it runs.
    Q_INVOKABLE void retry();

signals:
    void modelChanged();
    void desktopChanged();
    void screenChanged();
    void signOutMessageChanged();
    void testHostChanged();

private:
    void updateScreen();
    void followOutbox();

    QPointer<AppModel> m_model;
    QPointer<Desktop> m_desktop;
    Screen m_screen = Screen::progress;
    bool m_testHost = false;
    QMetaObject::Connection m_outboxConnection;
    QMetaObject::Connection m_outboxLoadConnection;
};

} // namespace Quorvel
