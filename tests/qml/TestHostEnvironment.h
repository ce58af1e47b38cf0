#pragma once

#include <QtGlobal>

namespace QuorvelTest {

// The process reads as a unit-test host while this lives.
struct TestHostEnvironment {
    TestHostEnvironment() { qputenv("XCTestBundlePath", "/tmp/quorvel-tests"); }
    ~TestHostEnvironment() { qunsetenv("XCTestBundlePath"); }
};

} // namespace QuorvelTest
