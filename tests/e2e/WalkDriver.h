#pragma once

// A person's hands on the app's windows, for the end-to-end walk: finds
// items by object name, clicks, types, presses keys and drags through QTest,
// waits for a condition within a bound and saves a picture of a window.
// QmlFaults watches the process's messages for the QML faults that no model
// test sees (a TypeError, a ReferenceError, a property read on nothing, a
// binding loop).

#include "support/AppWindows.h"
#include "support/LoadedView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QRegion>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <optional>

namespace WalkTesting {

// While it lives, every message of the process that marks broken QML wiring
// is kept (and still handled as before). One at a time.
class QmlFaults {
public:
    QmlFaults() { previous() = qInstallMessageHandler(&keep); }
    ~QmlFaults() { qInstallMessageHandler(previous()); }
    QmlFaults(const QmlFaults&) = delete;
    QmlFaults& operator=(const QmlFaults&) = delete;

    static bool isFault(const QString& message)
    {
        return message.contains(QLatin1String("TypeError")) || message.contains(QLatin1String("ReferenceError")) ||
               message.contains(QLatin1String("Cannot read property")) ||
               message.contains(QLatin1String("Binding loop"), Qt::CaseInsensitive);
    }

    // The faults seen since the last call.
    QStringList take()
    {
        QMutexLocker lock(&mutex());
        QStringList taken;
        taken.swap(seen());
        return taken;
    }

private:
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }
    static QStringList& seen()
    {
        static QStringList list;
        return list;
    }
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (isFault(message)) {
            QMutexLocker lock(&mutex());
            seen().append(message);
        }
        if (previous()) previous()(type, context, message);
    }
};

class WalkDriver {
public:
    // Pictures go to `screens` (made when missing).
    explicit WalkDriver(QString screens)
        : m_screens(std::move(screens))
    {
        QDir().mkpath(m_screens);
    }

    // Runs the event loop until the condition holds or the bound passes.
    static bool waitUntil(const std::function<bool()>& condition, int boundMs = 10000)
    {
        QDeadlineTimer deadline(boundMs);
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

    // The first visible item so named below `within` (itself included); null when none.
    static QQuickItem* findBelow(QQuickItem* within, const QString& name) { return QuorvelTest::findShown(within, name); }
    // The visible item so named below `within` whose text is `text`; null when none.
    static QQuickItem* findShowing(QQuickItem* within, const QString& name, const QString& text)
    {
        if (!within || !within->isVisible()) return nullptr;
        if (within->objectName() == name && within->property("text").toString() == text) return within;
        const QList<QQuickItem*> children = within->childItems();
        for (QQuickItem* child : children)
            if (QQuickItem* found = findShowing(child, name, text)) return found;
        return nullptr;
    }
    // The same in the window: its content item holds the items and, in its
    // overlay, the open popups.
    static QQuickItem* find(QQuickWindow* window, const QString& name)
    {
        return window ? findBelow(window->contentItem(), name) : nullptr;
    }
    // The same, waited for (null when the bound passed).
    static QQuickItem* waitFor(QQuickWindow* window, const QString& name, int boundMs = 10000)
    {
        QQuickItem* found = nullptr;
        waitUntil([&] { return (found = find(window, name)) != nullptr; }, boundMs);
        return found;
    }
    static QQuickItem* waitForBelow(QQuickItem* within, const QString& name, int boundMs = 10000)
    {
        QQuickItem* found = nullptr;
        waitUntil([&] { return (found = findBelow(within, name)) != nullptr; }, boundMs);
        return found;
    }

    // The content of the open popup so named (a Popup is no item of the
    // tree; its content is); null while none is open.
    static QQuickItem* openPopup(QQuickWindow* window, const QString& name)
    {
        if (!window) return nullptr;
        QObject* popup = window->findChild<QObject*>(name);
        if (!popup) popup = QuorvelTest::findInWindow(window, name);
        if (!popup || !popup->inherits("QQuickPopup") || !popup->property("opened").toBool()) return nullptr;
        return popup->property("contentItem").value<QQuickItem*>();
    }
    static QQuickItem* waitForPopup(QQuickWindow* window, const QString& name, int boundMs = 10000)
    {
        QQuickItem* found = nullptr;
        waitUntil([&] { return (found = openPopup(window, name)) != nullptr; }, boundMs);
        return found;
    }

    // The item's text ("" for no item).
    static QString text(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

    // The opacity the item is drawn with: its own times its parents'.
    static qreal drawnOpacity(const QQuickItem* item)
    {
        qreal opacity = 1;
        for (; item; item = item->parentItem()) opacity *= item->isVisible() ? item->opacity() : 0;
        return opacity;
    }
    // Waits until what `read` gives has stayed the same for `restMs`; a
    // reading of none (not ready yet) starts the rest afresh. `last` keeps
    // the last reading.
    template <typename T, typename Read>
    static bool waitStill(Read read, std::optional<T>& last, qint64 restMs, int boundMs)
    {
        QElapsedTimer still;
        return waitUntil(
            [&] {
                std::optional<T> next = read();
                if (next && last && *next == *last) return still.elapsed() >= restMs;
                last = std::move(next);
                if (last)
                    still.start();
                else
                    still.invalidate();
                return false;
            },
            boundMs);
    }

    // Waits until the item is where a person can see it whole and has come
    // to rest: fully opaque, its middle inside the window, and its place in
    // the window unchanged for a while (so any slide or fade has ended).
    static bool waitSettled(QQuickItem* item, int boundMs = 10000)
    {
        if (!item) return false;
        std::optional<QRectF> place;
        return waitStill<QRectF>(
            [item]() -> std::optional<QRectF> {
                QQuickWindow* window = item->window();
                if (!window || drawnOpacity(item) < 0.999) return std::nullopt;
                const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (!QRectF(0, 0, window->width(), window->height()).contains(shown.center())) return std::nullopt;
                return shown;
            },
            place, 120, boundMs);
    }
    // A left click (or two) in the middle of a visible item, once it has
    // come to rest where a person sees it.
    static bool click(QQuickItem* item)
    {
        if (!item || !item->isVisible() || !item->window()) return false;
        if (!waitSettled(item)) return false;
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, QuorvelTest::centre(item));
        return true;
    }
    static bool doubleClick(QQuickItem* item)
    {
        if (!item || !item->isVisible() || !item->window()) return false;
        if (!waitSettled(item)) return false;
        QTest::mouseDClick(item->window(), Qt::LeftButton, {}, QuorvelTest::centre(item));
        return true;
    }
    // Types into the window's focused item, one key at a time.
    static void type(QQuickWindow* window, const QString& text) { QuorvelTest::typeText(window, text); }
    static void key(QQuickWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, Qt::Key(key), modifiers);
    }
    // Presses at `from`, moves there in steps and lets go at `to` (scene points).
    static void drag(QQuickWindow* window, QPoint from, QPoint to)
    {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(window, from + (to - from) * i / steps, 5);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    }

    // Turns the mouse wheel at a scene point: `notches` up (positive) or down.
    static void wheel(QQuickWindow* window, QPoint at, int notches)
    {
        QWheelEvent event(QPointF(at), window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, notches * 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
    }

    // Whether the picture is a single colour (or empty).
    static bool isBlank(const QImage& image)
    {
        if (image.isNull() || image.width() == 0 || image.height() == 0) return true;
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb first = pixels.pixel(0, 0);
        for (int y = 0; y < pixels.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x)
                if (line[x] != first) return false;
        }
        return true;
    }

    // The window's picture once it has stopped changing for a while (an
    // animation ended), or the last one when it keeps changing within the
    // bound (a clock that ticks every second does not keep it from resting).
    static QImage stillPicture(QQuickWindow* window, int boundMs = 3000)
    {
        std::optional<QImage> picture;
        waitStill<QImage>([window] { return std::optional<QImage>(window->grabWindow()); }, picture, 150, boundMs);
        return picture.value_or(QImage());
    }

    // The picture as a person sees the window on a desktop: a window that
    // takes clicks only in part (its mask, as the palette's card) is cut to
    // that part, and what it leaves transparent shows a desktop's grey.
    static QImage asSeen(const QQuickWindow* window, const QImage& grabbed)
    {
        QImage picture = grabbed;
        const QRect part = window->mask().boundingRect();
        if (!part.isEmpty()) {
            const qreal ratio = grabbed.devicePixelRatio();
            const QRect pixels(QPoint(qRound(part.x() * ratio), qRound(part.y() * ratio)),
                               QSize(qRound(part.width() * ratio), qRound(part.height() * ratio)));
            picture = grabbed.copy(pixels.intersected(grabbed.rect()));
        }
        if (!picture.hasAlphaChannel()) return picture;
        QImage opaque(picture.size(), QImage::Format_RGB32);
        opaque.setDevicePixelRatio(picture.devicePixelRatio());
        opaque.fill(QColor(0xd6, 0xd6, 0xd6));
        QPainter painter(&opaque);
        painter.drawImage(QPoint(0, 0), picture);
        painter.end();
        return opaque;
    }

    // Saves the window as NN-<step>.png; returns what went wrong, or "" when
    // the picture was saved and shows more than one colour.
    QString grab(QQuickWindow* window, int number, const QString& step) const
    {
        if (!window) return QStringLiteral("no window to grab");
        const QImage image = asSeen(window, stillPicture(window));
        if (image.isNull()) return QStringLiteral("the grab gave no picture");
        const QString path = m_screens + QLatin1Char('/') + QStringLiteral("%1-").arg(number, 2, 10, QLatin1Char('0')) +
                             step + QStringLiteral(".png");
        if (!image.save(path)) return QStringLiteral("could not save ") + path;
        if (isBlank(image)) return path + QStringLiteral(" is one colour");
        return QString();
    }

private:
    QString m_screens;
};

} // namespace WalkTesting
