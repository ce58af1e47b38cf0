#include "support/LoadedView.h"

#include "support/AppWindows.h"

#include "Kit/ViewLoading.h"
#include "Services/ScreenEnvironment/ScreenEnvironment.h"
#include "support/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtMath>

namespace QuorvelTest {

LoadedView::LoadedView(const QString& url, const QVariantMap& properties, QSize size)
    : LoadedView(url, Environment{}, properties, size)
{
}

LoadedView::LoadedView(const QString& url, const Environment& environment, const QVariantMap& properties, QSize size)
    : m_engine(std::make_unique<QQmlApplicationEngine>())
{
    Quorvel::ScreenEnvironment::set(*m_engine, environment.app, environment.desktop, environment.notices);
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError>& errors) {
        for (const QQmlError& e : errors) m_warnings << e.toString();
    });
    QObject::connect(m_engine.get(), &QQmlApplicationEngine::objectCreationFailed, m_engine.get(),
                     [this](const QUrl& failed) { m_warnings << QStringLiteral("Could not load ") + failed.toString(); });
    m_root = Quorvel::loadView(*m_engine, QUrl(url), properties);
    if (!m_root) return;
    m_window = qobject_cast<QQuickWindow*>(m_root);
    if (m_window) return;
    auto* item = qobject_cast<QQuickItem*>(m_root);
    if (!item) return;
    m_ownWindow = std::make_unique<QQuickWindow>();
    m_window = m_ownWindow.get();
    item->setParentItem(m_window->contentItem());
    if (size.isEmpty()) size = QSize(qCeil(item->implicitWidth()), qCeil(item->implicitHeight()));
    m_window->resize(size);
    item->setSize(size);
}

LoadedView::~LoadedView()
{
    // The software scene graph (offscreen) frees the texture of a destroyed
    // image when it synchronizes the next frame: with the window gone first,
    // every image's texture would stay. So the view's items go first (a
    // window root keeps its overlay, which the window owns), then one more
    // frame is drawn.
    if (m_window && m_window->isVisible()) {
        if (m_ownWindow) {
            delete m_root;
            m_window->grabWindow();
        } else {
            releaseItems(m_window);
        }
    }
    // The own window goes first, so the engine deletes an item no window shows.
    m_ownWindow.reset();
    m_engine.reset();
}

QObject* LoadedView::findItem(const QString& objectName) const
{
    return m_window ? findInItems(m_window->contentItem(), objectName) : nullptr;
}

bool LoadedView::show()
{
    if (!m_window) return false;
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window);
}

QString LoadedView::saveScreen(const QString& name)
{
    return saveWindow(m_window, name);
}

void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(window, c.toLatin1());
        else // no key of its own (a no-break space, a letter of another script): its text alone
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void closeView(std::unique_ptr<LoadedView>& view)
{
    if (view && view->window()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view->window()->grabWindow();
    }
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace QuorvelTest
