#include "Kit/ViewLoading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A device folder with these entries (files stand in for the device nodes).
void makeDevices(const QString& root, const QStringList& entries)
{
    for (const QString& entry : entries) {
        QDir().mkpath(QFileInfo(root + u'/' + entry).path());
        QFile file(root + u'/' + entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << entry.toStdString();
    }
}

} // namespace

// OpenGL counts as drawn by the CPU when Mesa is told to draw in software, or
// when no GPU shows among the devices: no render node or card of the
// kernel's drivers, and no NVIDIA device.
TEST(GraphicsChoice, FindsOpenGLDrawnInSoftwareWhereNoGpuShowsOrMesaIsToldTo)
{
    const struct {
        const char* name;
        QStringList devices;
        const char* softwareVariable; // LIBGL_ALWAYS_SOFTWARE, or null
        bool software;
    } cases[] = {
        {"no dri folder", {QStringLiteral("null")}, nullptr, true},
        {"an empty dri folder", {QStringLiteral("dri/by-path/.keep")}, nullptr, true},
        {"a render node", {QStringLiteral("dri/renderD128")}, nullptr, false},
        {"a card alone", {QStringLiteral("dri/card0")}, nullptr, false},
        {"the NVIDIA device", {QStringLiteral("nvidia0")}, nullptr, false},
        {"a render node, Mesa told to draw in software", {QStringLiteral("dri/renderD128")}, "1", true},
        {"a render node, the variable off", {QStringLiteral("dri/renderD128")}, "0", false},
        {"no GPU, the variable off", {QStringLiteral("null")}, "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        makeDevices(root.path(), c.devices);
        QProcessEnvironment environment;
        if (c.softwareVariable) environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QString::fromLatin1(c.softwareVariable));
        EXPECT_EQ(Quorvel::openGLOnlyInSoftware(environment, root.path()), c.software);
    }
}

// The graphics driver loads ahead only where the windows will draw with it:
// the default adaptation with OpenGL under X11. The software renderer leaves
// the default adaptation's API at OpenGL, so its backend's name decides.
TEST(GraphicsChoice, LoadsTheDriverAheadOnlyWhereTheWindowsDrawWithOpenGLOnX11)
{
    const struct {
        const char* name;
        const char* backend;
        QSGRendererInterface::GraphicsApi api;
        const char* platform;
        bool openGL;
    } cases[] = {
        {"the default adaptation, OpenGL, X11", "", QSGRendererInterface::OpenGL, "xcb", true},
        {"the default adaptation named, OpenGL, X11", "rhi", QSGRendererInterface::OpenGL, "xcb", true},
        {"the software renderer on X11", "software", QSGRendererInterface::OpenGL, "xcb", false},
        {"another adaptation on X11", "openvg", QSGRendererInterface::OpenGL, "xcb", false},
        {"Vulkan on X11", "", QSGRendererInterface::Vulkan, "xcb", false},
        {"OpenGL under Wayland", "", QSGRendererInterface::OpenGL, "wayland", false},
        {"OpenGL offscreen", "", QSGRendererInterface::OpenGL, "offscreen", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Quorvel::drawsWithOpenGLOnX11(QString::fromLatin1(c.backend), c.api, QString::fromLatin1(c.platform)), c.openGL);
    }
}
