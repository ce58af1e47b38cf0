#include "Kit/InputConnections.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using Quorvel::InputConnections;

// A model follows one input at a time: after a reset the old input's signals
// no longer reach it, and the new input's do.
TEST(InputConnections, ResetDropsTheOldInputsConnections)
{
    QObject model;
    QObject first;
    QObject second;
    int heard = 0;
    InputConnections connections;
    connections.track(&first, &QObject::objectNameChanged, &model, [&heard] { ++heard; });
    first.setObjectName(QStringLiteral("one"));
    EXPECT_EQ(heard, 1);

    connections.reset();
    EXPECT_TRUE(connections.isEmpty());
    connections.track(&second, &QObject::objectNameChanged, &model, [&heard] { heard += 10; });
    first.setObjectName(QStringLiteral("two"));
    EXPECT_EQ(heard, 1);
    second.setObjectName(QStringLiteral("three"));
    EXPECT_EQ(heard, 11);
}

// A null input (a pointer or a guarded pointer whose object is gone)
// connects nothing; an input destroyed while tracked leaves a reset harmless.
TEST(InputConnections, NullAndDestroyedInputs)
{
    QObject model;
    InputConnections connections;
    connections.track(static_cast<QObject*>(nullptr), &QObject::objectNameChanged, &model, [] {});
    QPointer<QObject> gone;
    connections.track(gone, &QObject::objectNameChanged, &model, [] {});
    EXPECT_TRUE(connections.isEmpty());

    auto input = std::make_unique<QObject>();
    int heard = 0;
    connections.track(QPointer<QObject>(input.get()), &QObject::objectNameChanged, &model, [&heard] { ++heard; });
    input->setObjectName(QStringLiteral("one"));
    EXPECT_EQ(heard, 1);
    input.reset();
    connections.reset();
    EXPECT_TRUE(connections.isEmpty());
}

// A connection made elsewhere (a subclass's own wiring) is held and dropped
// like the tracked ones, and so is every connection when the holder goes.
TEST(InputConnections, HoldsAddedConnectionsAndDropsAllWhenDestroyed)
{
    QObject model;
    QObject input;
    int heard = 0;
    {
        InputConnections connections;
        connections.add(QObject::connect(&input, &QObject::objectNameChanged, &model, [&heard] { ++heard; }));
        connections.track(&input, &QObject::objectNameChanged, &model, [&heard] { heard += 10; });
        input.setObjectName(QStringLiteral("one"));
        EXPECT_EQ(heard, 11);
    }
    input.setObjectName(QStringLiteral("two"));
    EXPECT_EQ(heard, 11);
}
