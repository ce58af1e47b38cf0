#include "support/RecordCases.h"

namespace QuorvelTest {

// Rows come from the INSTANTIATE_TEST_SUITE_P of each record family's test file.
TEST_P(RecordCaseTest, Holds) { GetParam().check(); }

} // namespace QuorvelTest
