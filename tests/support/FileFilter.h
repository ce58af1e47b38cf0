#pragma once

namespace QuorvelTest {

// Reads and removes the project's own test-selection flags from argv, after
// InitGoogleTest has registered every test:
//   --quorvel-file=<path>        run only the tests defined in that source file;
//   --quorvel-unlisted=<a>,<b>…  run only the tests defined in none of those files.
// Paths are relative to tests/ and matched as suffixes of each test's file.
void applyFileFilter(int& argc, char** argv);

} // namespace QuorvelTest
