// Death tests of fatal failures: makes abort print fatalMessage on standard error first, so that
// the test can match the text that the dying process recorded.
#pragma once

namespace quon::test {

// Call at the start of a death test's statement.
void reportFatalOnAbort();

} // namespace quon::test
