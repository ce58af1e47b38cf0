// Precompiled for the test programs: Quick.h, GoogleTest and Qt Test.
#pragma once

#include "Quick.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
