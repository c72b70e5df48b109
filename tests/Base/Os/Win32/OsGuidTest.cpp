// OsGuidTest: tests of system GUIDs and the computer and user names.
#include "Base/Os/Win32/OsGuid.h"

#include <gtest/gtest.h>
#include <string.h>
#include <wchar.h>

TEST(OsGuid, CreatesDistinctGuids) {
    Guid first, second;
    ASSERT_TRUE(OsCreateGuid(&first));
    ASSERT_TRUE(OsCreateGuid(&second));
    EXPECT_NE(memcmp(&first, &second, sizeof(Guid)), 0);
    // Random GUIDs: version 4 in data3, the standard variant in data4[0].
    EXPECT_EQ(first.data3 >> 12, 4);
    EXPECT_EQ(first.data4[0] & 0xC0, 0x80);
}

TEST(OsGuid, MachineAndUserNames) {
    wchar_t name[256];
    OsGetComputerName(arrsize(name), name);
    EXPECT_GT(wcslen(name), 0u);
    EXPECT_LE(wcslen(name), 15u);

    wchar_t cut[4];
    OsGetComputerName(arrsize(cut), cut);
    EXPECT_EQ(wcsncmp(cut, name, wcslen(cut)), 0);
    EXPECT_EQ(wcslen(cut), wcslen(name) < 3 ? wcslen(name) : 3);

    OsGetUserName(arrsize(name), name);
    EXPECT_GT(wcslen(name), 0u);
}
