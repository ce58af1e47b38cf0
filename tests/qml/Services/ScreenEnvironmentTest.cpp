#include "Kit/Notices/Notices.h"
#include "Services/ScreenEnvironment/ScreenEnvironment.h"
#include "support/LoadedView.h"
#include "support/Paths.h"

#include <QPointer>
#include <QQmlApplicationEngine>

#include <gtest/gtest.h>

using Quorvel::Notices;
using Quorvel::ScreenEnvironment;
using QuorvelTest::Environment;
using QuorvelTest::LoadedView;

namespace {

QString probeUrl() { return QuorvelTest::fixtureUrl(QStringLiteral("views/EnvironmentProbe.qml")); }

QObject* noticesOf(const LoadedView& view) { return view.root()->property("notices").value<QObject*>(); }

} // namespace

// Each engine has an environment of its own: two views read what their own
// engine was given, and the one the C++ side reaches is the one QML reads.
TEST(ScreenEnvironment, EachEngineHasItsOwn)
{
    Notices first;
    Notices second;
    LoadedView one(probeUrl(), Environment{nullptr, nullptr, &first});
    LoadedView two(probeUrl(), Environment{nullptr, nullptr, &second});
    ASSERT_NE(one.root(), nullptr) << one.warnings().join(u'\n').toStdString();
    ASSERT_NE(two.root(), nullptr) << two.warnings().join(u'\n').toStdString();
    EXPECT_EQ(noticesOf(one), &first);
    EXPECT_EQ(noticesOf(two), &second);
    EXPECT_EQ(one.root()->property("app").value<QObject*>(), nullptr);
    EXPECT_EQ(ScreenEnvironment::of(*one.engine()).notices(), &first);
    EXPECT_EQ(ScreenEnvironment::create(one.engine(), nullptr), &ScreenEnvironment::of(*one.engine()));
    EXPECT_NE(&ScreenEnvironment::of(*one.engine()), &ScreenEnvironment::of(*two.engine()));
    EXPECT_TRUE(one.warnings().isEmpty()) << one.warnings().join(u'\n').toStdString();
}

// A view follows its environment: a change reaches its bindings, and an
// object that goes reads as none.
TEST(ScreenEnvironment, ViewsFollowItsChanges)
{
    Notices first;
    auto second = std::make_unique<Notices>();
    LoadedView view(probeUrl(), Environment{nullptr, nullptr, &first});
    ASSERT_NE(view.root(), nullptr) << view.warnings().join(u'\n').toStdString();
    ScreenEnvironment& environment = ScreenEnvironment::of(*view.engine());
    environment.setNotices(second.get());
    EXPECT_EQ(noticesOf(view), second.get());
    second->show(QStringLiteral("Saved."), Quorvel::Notice::Kind::success);
    EXPECT_TRUE(view.root()->property("hasNotice").toBool());
    second.reset();
    EXPECT_EQ(environment.notices(), nullptr);
    EXPECT_EQ(noticesOf(view), nullptr);
    EXPECT_FALSE(view.root()->property("hasNotice").toBool());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join(u'\n').toStdString();
}

// The environment belongs to its engine and goes with it.
TEST(ScreenEnvironment, GoesWithItsEngine)
{
    Notices notices;
    auto view = std::make_unique<LoadedView>(probeUrl(), Environment{nullptr, nullptr, &notices});
    QPointer<ScreenEnvironment> environment = &ScreenEnvironment::of(*view->engine());
    EXPECT_EQ(environment->parent(), view->engine());
    view.reset();
    EXPECT_TRUE(environment.isNull());
}
