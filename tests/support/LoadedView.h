#pragma once

#include <QPoint>
#include <QPointF>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QObject;
class QQmlApplicationEngine;
class QQuickWindow;
class QWindow;

namespace Quorvel {
class AppModel;
class Desktop;
class Notices;
} // namespace Quorvel

namespace QuorvelTest {

// What a view's engine hands its screens as `ScreenEnvironment` (the app
// model, the desktop controller, the notices: the app model's unless given),
// as the app's composition root sets it for the app's engines.
struct Environment {
    Quorvel::AppModel* app = nullptr;
    Quorvel::Desktop* desktop = nullptr;
    Quorvel::Notices* notices = nullptr;
};

// A view of the app's QML module loaded the app's way (Quorvel::loadView,
// with initial properties, in an engine whose screen environment the test
// sets) into an offscreen window, for key, mouse and screen tests:
//
//   LoadedView view(QStringLiteral("qrc:/Quorvel/Timer/TimerBar.qml"), Environment{&model, &desktop},
//                   {{"tracker", QVariant::fromValue(model.tracker())}});
//   ASSERT_TRUE(view.show());
//   QTest::keyClick(view.window(), Qt::Key_Return);
//   view.saveScreen(QStringLiteral("timer-bar"));
//
// A root that is a window is shown as it is; any other root item is placed in
// a new window of `size` (its implicit size when `size` is empty).
class LoadedView {
public:
    explicit LoadedView(const QString& url, const QVariantMap& properties = {}, QSize size = {});
    LoadedView(const QString& url, const Environment& environment, const QVariantMap& properties = {}, QSize size = {});
    ~LoadedView();
    LoadedView(const LoadedView&) = delete;
    LoadedView& operator=(const LoadedView&) = delete;

    // The view's root object; null when it did not load (see warnings()).
    QObject* root() const { return m_root; }
    QQuickWindow* window() const { return m_window; }
    // The engine the view was loaded into (its environment: ScreenEnvironment::of).
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    // What the engine reported while loading and running the view.
    const QStringList& warnings() const { return m_warnings; }

    // The descendant with this object name, or null.
    template <typename T>
    T* find(const QString& objectName) const;

    // Shows the window and waits until it is exposed (false: it never was).
    bool show();
    // Grabs the window and saves it as screens/<name>.png under the build
    // folder; returns the file's path, empty when the grab or save failed.
    QString saveScreen(const QString& name);

private:
    // Items the view made without a QObject parent (list delegates), found
    // by walking the window's item tree.
    QObject* findItem(const QString& objectName) const;

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_ownWindow; // only for a root that is an item
    QObject* m_root = nullptr;
    QQuickWindow* m_window = nullptr;
    QStringList m_warnings;
};

// The visible item of this name at or under `item` (screens of the main
// window share names: the timer bar and the editor's sheet both have a
// description field), or null.
inline QQuickItem* findShown(QQuickItem* item, const QString& name)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findShown(child, name)) return found;
    return nullptr;
}

// The item's centre in its window's coordinates, where a click on it lands.
inline QPoint centre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// Closes a loaded view: items already gone are deleted and one more frame
// is drawn, so the scene graph frees their nodes while the window lives;
// then the view goes, and whatever it left to delete later.
void closeView(std::unique_ptr<LoadedView>& view);

// Types text into the window's focused item, one key click per character
// (QTest::keyClicks takes only widgets); a character beyond ASCII comes as
// a key event with that text and no key code.
void typeText(QWindow* window, const QString& text);

template <typename T>
T* LoadedView::find(const QString& objectName) const
{
    if (!m_root) return nullptr;
    if (T* found = m_root->findChild<T*>(objectName)) return found;
    return qobject_cast<T*>(findItem(objectName));
}

} // namespace QuorvelTest
