#pragma once

// The main window as the app loads it: over the app model, its desktop and
// the model's notices.

#include "AppModel/AppModel.h"
#include "Desktop/Desktop.h"
#include "support/LoadedView.h"

#include <QSize>
#include <QVariant>

#include <memory>

namespace QuorvelTest {

inline std::unique_ptr<LoadedView> loadMainWindow(Quorvel::AppModel& model, Quorvel::Desktop& desktop, QSize size = {})
{
    return std::make_unique<LoadedView>(QStringLiteral("qrc:/Quorvel/Shell/MainWindow.qml"),
                                        QVariantMap{{QStringLiteral("model"), QVariant::fromValue(&model)},
                                                    {QStringLiteral("desktop"), QVariant::fromValue(&desktop)},
                                                    {QStringLiteral("notices"), QVariant::fromValue(model.notices())}},
                                        size);
}

} // namespace QuorvelTest
