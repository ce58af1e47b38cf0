#pragma once

#include "Kit/ActionModel.h"
#include "Kit/Notices/Notices.h"
#include "Support/ShownText.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>

Q_MOC_INCLUDE("Services/AppModel/AppModel.h")

namespace QuorvelKit {
class QuorvelClient;
class Tracker;
} // namespace QuorvelKit

namespace Quorvel {

class AppModel;

// What the projects, clients and tags screens' work takes along, made from
// their `app` and `tracker` inputs: the open workspace's tracker, the app
// model's facade, its notices and the web app's addresses. A task carries a
// copy, so it outlives the screen.
struct CatalogScreenContext {
    QPointer<QuorvelKit::Tracker> tracker;
    std::shared_ptr<QuorvelKit::QuorvelClient> client;
    QPointer<Notices> notices;
    std::function<QUrl(const QString&)> webURL;

    // The app model's facade, notices and web addresses for `tracker`;
    // empty without either.
    static CatalogScreenContext fromApp(AppModel* app, QuorvelKit::Tracker* tracker);
};

// One item of a row's menu, as data: a title with its action, or a
// separator. Views draw exactly these items, so what is left out is not
// there at all.
struct MenuItem {
    QString title;
    QString action;
    bool destructive = false;
    bool separator = false;

    static MenuItem item(QString title, QString action, bool destructive = false)
    {
        return {std::move(title), std::move(action), destructive, false};
    }
    static MenuItem divider() { return {{}, {}, false, true}; }
    QVariantMap variant() const;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The base of the catalog screens' models: the `app` and `tracker` inputs a
// view sets (the context made of them), the rights that follow the
// workspace's role and the notices. Main thread only.
class CatalogScreenModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Quorvel::AppModel* app READ app WRITE setApp NOTIFY contextChanged)
    Q_PROPERTY(QuorvelKit::Tracker* tracker READ tracker WRITE setTracker NOTIFY contextChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY contextChanged)

public:
    explicit CatalogScreenModel(QObject* parent = nullptr);
    ~CatalogScreenModel() override;

    AppModel* app() const;
    void setApp(AppModel* app);
    void setTracker(QuorvelKit::Tracker* tracker);

    QuorvelKit::Tracker* tracker() const;
    QString workspaceId() const;
    // The user is an admin of the workspace.
    bool isAdmin() const;

    static QVariantList variantList(const std::vector<MenuItem>& items);

    // Shows a notice when the context has the app's notices.
    static void showNotice(const CatalogScreenContext& context, const QString& text, Notice::Kind kind);
    // The failure's description, or `fallback` when that is empty, as an
    // error notice.
    static void failureNotice(const CatalogScreenContext& context, std::exception_ptr error, const QString& fallback);

signals:
    void contextChanged();

protected:
    // What the screen's tasks take along, made from the inputs.
    const CatalogScreenContext& context() const { return m_context; }
    // The context changed: connect to the new tracker's catalog.
    virtual void contextDidChange() {}
    // Starts a list action; a failure that escapes it is an error notice.
    void runAction(ActionRunner::Action start, QString fallback);

private:
    void rebuildFromApp();
    void setContext(CatalogScreenContext context);

    QPointer<AppModel> m_app;
    QPointer<QuorvelKit::Tracker> m_trackerInput;
    CatalogScreenContext m_context;
    ActionRunner* m_actions = new ActionRunner(this);
};

// Typographic quotes around a name: “name”.
inline QString quoted(const QString& name) { return QuorvelKit::ShownText::quoted(name); }

} // namespace Quorvel
