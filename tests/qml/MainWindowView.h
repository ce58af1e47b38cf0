#pragma once

// The main window as the app loads it: its engine's environment holds the
// app model, its desktop and the model's notices.

#include "Services/AppModel/AppModel.h"
#include "Services/Desktop/Desktop.h"
#include "support/LoadedView.h"

#include <QQuickItem>
#include <QSize>
#include <QVariant>

#include <memory>

namespace QuorvelTest {

inline std::unique_ptr<LoadedView> loadMainWindow(Quorvel::AppModel& model, Quorvel::Desktop& desktop, QSize size = {},
                                                  bool testHost = false)
{
    return std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/App/MainWindow.qml"), Environment{&model, &desktop},
                                        QVariantMap{{QStringLiteral("testHost"), testHost}},
                                        size);
}

// Whether `item` is `ancestor` or stands inside it.
inline bool isWithin(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor) return true;
    return false;
}

// The content of the main window's sheet once the sheet stands open, or null.
inline QQuickItem* openSheetContent(const LoadedView& view)
{
    QObject* sheet = view.find<QObject>(QStringLiteral("sheet"));
    if (!sheet || !sheet->property("opened").toBool()) return nullptr;
    auto* content = view.find<QQuickItem>(QStringLiteral("sheetContent"));
    return content ? content->property("item").value<QQuickItem*>() : nullptr;
}

} // namespace QuorvelTest
