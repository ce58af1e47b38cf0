/*
 * Turns the project's own selection flags into a GoogleTest filter. The flags are taken out of
 * argv, then every registered test's source file is compared with the requested paths and the
 * chosen full names are joined with colons. The walk reads GoogleTest's registry, so the tests
 * must be registered before the call and run after it.
 */
#include "support/FileFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace QuorvelTest {
namespace {

bool endsWithPath(const std::string& file, const std::string& suffix)
{
    // Keeps the subtraction below from wrapping around when the suffix is the longer one.
    if (file.size() < suffix.size()) return false;
    if (file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    // The match must start at a folder boundary: "FooTest.cpp" matches "a/FooTest.cpp" but not
    // "a/BarFooTest.cpp", where 'r' precedes it.
    return file.size() == suffix.size() || file[file.size() - suffix.size() - 1] == '/';
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

} // namespace

void applyFileFilter(int& argc, char** argv)
{
    std::vector<std::string> only;
    std::vector<std::string> unlisted;
    bool selecting = false;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--quorvel-file=", 15) == 0) {
            only.push_back(arg + 15);
            selecting = true;
        } else if (std::strncmp(arg, "--quorvel-unlisted=", 19) == 0) {
            // A repeated flag replaces the earlier list, while each --quorvel-file adds to its
            // own.
            unlisted = split(arg + 19, ',');
            selecting = true;
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    // Without these flags a --gtest_filter stays in force; with one it is replaced below.
    if (!selecting) return;

    auto matchesAny = [](const std::string& file, const std::vector<std::string>& paths) {
        for (const auto& p : paths)
            if (endsWithPath(file, p)) return true;
        return false;
    };

    std::string filter;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const auto* suite = unit->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const auto* info = suite->GetTestInfo(t);
            const std::string file = info->file() ? info->file() : "";
            // Once a --quorvel-file is given, the unlisted paths are ignored.
            const bool selected = !only.empty() ? matchesAny(file, only) : !matchesAny(file, unlisted);
            if (!selected) continue;
            if (!filter.empty()) filter += ':';
            filter += std::string(info->test_suite_name()) + "." + info->name();
        }
    }
    // A filter that names no test runs none.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

} // namespace QuorvelTest
