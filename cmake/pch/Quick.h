// Precompiled for the app's library: Coro.h and the Qt Gui, Qml and Quick headers.
#pragma once

#include "Coro.h"

#include <QColor>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
