#include "platform/win32.h"

#include <gtest/gtest.h>

namespace {

TEST(FilesSmoke, MissingFileHasNoAttributes) {
    EXPECT_EQ(GetFileAttributesW(QUON_WIDE("no-such-file-here")), INVALID_FILE_ATTRIBUTES);
}

} // namespace
