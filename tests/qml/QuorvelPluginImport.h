#pragma once

// The app's QML module, linked in as a static plugin and registered before
// the tests load any of its views. Included rather than written out, so that
// screen tests compiled together import it once.

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)
