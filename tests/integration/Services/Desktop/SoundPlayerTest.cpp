// The system's sound player plays the desktop sound theme's file through a
// sound program on the path. The programs here are small scripts in a
// temporary folder that write down the arguments they were given; the theme
// is a temporary data folder.
#include "SoundPlayer.h"

#include "support/DataHome.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using QuorvelPlatform::SoundPlayer;
using QuorvelTest::DataHome;
using QuorvelTest::EnvironmentFolder;

namespace {

// A data folder holding the theme's sounds, a folder of programs as the only
// path, and no system data folders.
class SoundFolders : public ::testing::Test {
protected:
    DataHome dataHome;
    EnvironmentFolder dataDirs{"XDG_DATA_DIRS"};
    EnvironmentFolder programs{"PATH"};

    void addSound(const QString& file)
    {
        const QString folder = dataHome.path() + QStringLiteral("/sounds/freedesktop/stereo");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile sound(folder + u'/' + file);
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        sound.write("OggS");
    }

    // A program that writes its arguments, one per line, beside itself (the
    // path holds only these programs, so it names mv by its own path).
    void addProgram(const QString& name)
    {
        QFile program(programs.path() + u'/' + name);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.args\"\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList argumentsOf(const QString& name)
    {
        QFile file(programs.path() + u'/' + name + QStringLiteral(".args"));
        if (!QTest::qWaitFor([&] { return file.exists(); }, 10000)) return {QStringLiteral("(not run)")};
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    bool ran(const QString& name) { return QFile::exists(programs.path() + u'/' + name + QStringLiteral(".args")); }
};

TEST_F(SoundFolders, GlassPlaysTheThemesCompleteSoundThroughTheFirstProgram)
{
    addSound(QStringLiteral("complete.oga"));
    addProgram(QStringLiteral("paplay"));
    addProgram(QStringLiteral("canberra-gtk-play"));

    SoundPlayer::system()->play(QStringLiteral("Glass"));

    EXPECT_EQ(argumentsOf(QStringLiteral("paplay")),
              QStringList{dataHome.path() + QStringLiteral("/sounds/freedesktop/stereo/complete.oga")});
    EXPECT_FALSE(ran(QStringLiteral("canberra-gtk-play")));
}

TEST_F(SoundFolders, CanberraIsGivenTheFileAsAnOption)
{
    addSound(QStringLiteral("complete.wav"));
    addProgram(QStringLiteral("canberra-gtk-play"));

    SoundPlayer::system()->play(QStringLiteral("Glass"));

    EXPECT_EQ(argumentsOf(QStringLiteral("canberra-gtk-play")),
              (QStringList{QStringLiteral("--file"),
                           dataHome.path() + QStringLiteral("/sounds/freedesktop/stereo/complete.wav")}));
}

// A name outside the table (a file name, a path, a shell word), a theme
// without the sound and a path without a program play nothing, and nothing
// fails. The program left on the path afterwards shows that "Glass" still
// works, so nothing earlier was run instead.
TEST_F(SoundFolders, WhatCannotBePlayedPlaysNothing)
{
    addProgram(QStringLiteral("paplay"));
    SoundPlayer::system()->play(QStringLiteral("Glass")); // no theme file
    addSound(QStringLiteral("complete.oga"));
    addSound(QStringLiteral("bell.oga"));
    for (const QString& name : {QStringLiteral("bell"), QStringLiteral("complete"), QStringLiteral("../stereo/complete"),
                                QStringLiteral("Glass; touch pwned"), QString()})
        SoundPlayer::system()->play(name);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran(QStringLiteral("paplay")));

    SoundPlayer::system()->play(QStringLiteral("Glass"));
    EXPECT_EQ(argumentsOf(QStringLiteral("paplay")),
              QStringList{dataHome.path() + QStringLiteral("/sounds/freedesktop/stereo/complete.oga")});
}

TEST_F(SoundFolders, NoProgramOnThePathPlaysNothing)
{
    addSound(QStringLiteral("complete.oga"));
    SoundPlayer::system()->play(QStringLiteral("Glass"));
    EXPECT_TRUE(QDir(programs.path()).isEmpty());
}

} // namespace
