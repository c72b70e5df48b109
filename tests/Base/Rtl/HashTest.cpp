// HashTest: tests of the string and data hashes and of the intrusive hash table.
#include "Base/Rtl/Hash.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

//============================================================================
// Hashes
//============================================================================
TEST(StrHash, KnownValues) {
    EXPECT_EQ(StrHash(L"abc", (unsigned)-1), 0x34EA71C8u);
    EXPECT_EQ(StrHash(L"ABC"), 0x34EA7428u);
    EXPECT_EQ(StrHashI(L"abc"), 0x34EA7428u);
    EXPECT_EQ(StrHashI(L"ABC"), 0x34EA7428u);
    EXPECT_EQ(StrHashA("abc"), 0x34EA71C8u);
    // Nothing hashed leaves the start value.
    EXPECT_EQ(StrHash(L""), 0x325D1EAEu);
    EXPECT_EQ(StrHash(L"abc", 0), 0x325D1EAEu);
    EXPECT_EQ(StrHashA("abc", 0), 0x325D1EAEu);
    EXPECT_EQ(StrHashI(L""), 0x325D1EAEu);
    EXPECT_EQ(HashData("abc", 0), 0x325D1EAEu);
}

TEST(StrHash, MaximumAndTerminatorBound) {
    EXPECT_EQ(StrHash(L"abcdef", 3), StrHash(L"abc"));
    EXPECT_EQ(StrHashA("abcdef", 3), StrHashA("abc"));
    EXPECT_EQ(StrHashI(L"abcdef", 3), StrHashI(L"ABC"));
    EXPECT_NE(StrHash(L"abcdef", 4), StrHash(L"abc"));
    // A terminator before the maximum ends the text.
    EXPECT_EQ(StrHash(L"ab\0cd", 5), StrHash(L"ab"));
}

TEST(StrHash, FoldingOnlyTouchesAsciiLetters) {
    // Only 'a'..'z' fold: neighbours of the range and Latin-1 letters stay themselves.
    EXPECT_EQ(StrHashI(L"`{"), StrHash(L"`{"));
    EXPECT_EQ(StrHashI(L"@["), StrHash(L"@["));
    EXPECT_EQ(StrHashI(L"\x00E9"), StrHash(L"\x00E9"));
    EXPECT_NE(StrHashI(L"\x00E9"), StrHashI(L"\x00C9"));
    EXPECT_EQ(StrHashI(L"MiXeD 09z"), StrHash(L"MIXED 09Z"));
}

TEST(StrHash, NarrowBytesAreSignExtended) {
    const char narrow[] = "a\xE9z";
    const wchar_t widenedUnsigned[] = { L'a', 0x00E9, L'z', 0 };
    const wchar_t widenedSigned[]   = { L'a', 0xFFE9, L'z', 0 };
    EXPECT_NE(StrHashA(narrow), StrHash(widenedUnsigned));
    // Sign extension fills all 32 bits, so it is not the 16-bit unit 0xFFE9 either.
    EXPECT_NE(StrHashA(narrow), StrHash(widenedSigned));
    // Plain ASCII hashes alike in both widths.
    EXPECT_EQ(StrHashA("Hello, world"), StrHash(L"Hello, world"));
}

TEST(HashData, TableIsDistinctAndStartsAsFixed) {
    const u32 first[8] = { 0x2EB3C21D, 0xA6F1D482, 0xBE24628F, 0x35699E30,
                           0xC87EE224, 0x04BA0097, 0x791F0EAF, 0xA162D466 };
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(g_hashDataTable[i], first[i]) << i;
    std::set<u32> seen(g_hashDataTable, g_hashDataTable + 256);
    EXPECT_EQ(seen.size(), 256u);
}

TEST(HashData, OneByteAndDword) {
    // a := 0x325D1EAE; a += R[a >> 24] ^ R[b] ^ (a >> 6), by hand for one byte.
    const u8 byte = 5;
    u32 a = 0x325D1EAE;
    a += g_hashDataTable[a >> 24] ^ g_hashDataTable[byte] ^ (a >> 6);
    EXPECT_EQ(HashData(&byte, 1), a);

    const u8 bytes[4] = { 0x78, 0x56, 0x34, 0x12 };
    EXPECT_EQ(HashDword(0x12345678), HashData(bytes, 4));
    EXPECT_NE(HashDword(0x12345678), HashDword(0x78563412));
}

TEST(HashData, SpreadsSmallIds) {
    // Consecutive ids must land in different low bits, or the table's slots crowd.
    std::set<u32> slots;
    for (u32 id = 0; id < 64; ++id)
        slots.insert(HashDword(id) & 1023);
    EXPECT_GE(slots.size(), 60u);
}

//============================================================================
// THash
//============================================================================
namespace {

struct HashNode {
    THashLink       m_link;
    u32             id;
    const wchar_t * name;

    u32             GetValue () const { return id; }
    const wchar_t * GetString () const { return name; }
    bool operator== (u32 key) const { return id == key; }
};

typedef HASH_DECL(HashNode, m_link) NodeTable;

// Node ids of the full list, head to tail.
std::vector<u32> FullOrder (const NodeTable & table) {
    std::vector<u32> ids;
    for (const HashNode * node = table.Head(); node; node = table.Next(node))
        ids.push_back(node->id);
    return ids;
}

std::vector<u32> SlotOrder (const NodeTable & table, unsigned slot) {
    std::vector<u32> ids;
    for (const HashNode * node = table.SlotHead(slot); node; node = table.SlotNext(node))
        ids.push_back(node->id);
    return ids;
}

} // namespace

TEST(THash, GrowsWhenASlotGetsItsFifthEntry) {
    // Hashes 0..31 fill each of 8 slots with exactly 4: crowded, but no slot got a fifth.
    std::vector<HashNode> nodes(33);
    NodeTable table;
    table.HashSetSlotCount(8);
    for (u32 i = 0; i < 32; ++i) {
        nodes[i].id = i;
        table.HashAdd(&nodes[i], i);
    }
    EXPECT_EQ(table.SlotCount(), 8u);
    for (unsigned slot = 0; slot < 8; ++slot)
        EXPECT_EQ(table.SlotLength(slot), 4u);

    nodes[32].id = 32;
    table.HashAdd(&nodes[32], 32);
    EXPECT_EQ(table.SlotCount(), 16u);
    EXPECT_EQ(SlotOrder(table, 0), (std::vector<u32>{ 0, 16, 32 }));
    EXPECT_EQ(SlotOrder(table, 8), (std::vector<u32>{ 8, 24 }));
}

TEST(THash, NeverGrowsPast1024Slots) {
    // Every hash lands in slot 3 at every size: each addition past the fourth doubles, up to 1024.
    std::vector<HashNode> nodes(100);
    NodeTable table;
    table.HashSetSlotCount(8);
    const unsigned expect[] = { 8, 8, 8, 8, 16, 32, 64, 128, 256, 512, 1024, 1024 };
    for (u32 i = 0; i < nodes.size(); ++i) {
        nodes[i].id = i;
        table.HashAdd(&nodes[i], 3 + 1024 * i);
        ASSERT_EQ(table.SlotCount(), expect[i < arrsize(expect) ? i : arrsize(expect) - 1]) << i;
    }
    EXPECT_EQ(table.SlotLength(3), 100u);
    EXPECT_EQ(table.Find(3 + 1024 * 99, 99u), &nodes[99]);
}

TEST(THash, LargeTableNeverGrows) {
    std::vector<HashNode> nodes(50);
    NodeTable table;
    table.HashSetSlotCount(2048);
    for (u32 i = 0; i < nodes.size(); ++i) {
        nodes[i].id = i;
        table.HashAdd(&nodes[i], 77);
    }
    EXPECT_EQ(table.SlotCount(), 2048u);
    EXPECT_EQ(table.SlotLength(77), 50u);
}

TEST(THash, RehashKeepsInsertionOrder) {
    std::vector<HashNode> nodes(200);
    NodeTable table;
    table.HashSetSlotCount(8);
    std::vector<u32> order;
    for (u32 i = 0; i < nodes.size(); ++i) {
        nodes[i].id = i;
        table.HashAdd(&nodes[i], HashDword(i));
        order.push_back(i);
    }
    ASSERT_GT(table.SlotCount(), 8u);
    EXPECT_EQ(FullOrder(table), order);

    // Rebuilding with another count keeps each slot in insertion order too.
    table.HashSetSlotCount(4);
    EXPECT_EQ(FullOrder(table), order);
    for (unsigned slot = 0; slot < 4; ++slot) {
        std::vector<u32> expect;
        for (u32 i : order) {
            if ((HashDword(i) & 3) == slot)
                expect.push_back(i);
        }
        EXPECT_EQ(SlotOrder(table, slot), expect) << slot;
    }
}

TEST(THash, SlotCountAssertions) {
    NodeTable table;
    EXPECT_ASSERTION(table.HashSetSlotCount(6), "!(count & (count - 1))");
    EXPECT_ASSERTION(table.HashSetSlotCount(1), "count >= 2");
    table.HashSetSlotCount(8);
    EXPECT_ASSERTION(table.HashAdd(nullptr, 1), "node != existingNode");
    HashNode loose = {};
    EXPECT_ASSERTION(table.HashRemove(&loose), "link.m_linkToFull.IsLinked()");
}

TEST(THash, FindMatchesHashAndKey) {
    HashNode a = {}, b = {}, c = {};
    a.id = 1;
    b.id = 2;
    c.id = 1;
    NodeTable table;
    table.HashSetSlotCount(8);
    table.HashAdd(&a, 5);
    table.HashAdd(&b, 5);
    table.HashAdd(&c, 13);   // same slot, same key, another hash
    EXPECT_EQ(table.Find(5, 1u), &a);
    EXPECT_EQ(table.Find(5, 2u), &b);
    EXPECT_EQ(table.Find(13, 1u), &c);
    EXPECT_EQ(table.Find(13, 2u), nullptr);
    EXPECT_EQ(table.Find(6, 1u), nullptr);
    EXPECT_EQ(table.HashOf(&c), 13u);
}

TEST(THash, FindStrIAndDword) {
    HashNode alpha = {}, beta = {}, accent = {};
    alpha.name  = L"Alpha";
    beta.name   = L"beta";
    accent.name = L"\x00C9t\x00E9";
    NodeTable names;
    names.HashSetSlotCount(8);
    for (HashNode * node : { &alpha, &beta, &accent })
        names.HashAdd(node, StrHashI(node->name));
    EXPECT_EQ(names.HashFindStrI(L"ALPHA"), &alpha);
    EXPECT_EQ(names.HashFindStrI(L"alpha"), &alpha);
    EXPECT_EQ(names.HashFindStrI(L"BETA"), &beta);
    EXPECT_EQ(names.HashFindStrI(&beta), &beta);
    EXPECT_EQ(names.HashFindStrI(L"\x00C9t\x00E9"), &accent);
    EXPECT_EQ(names.HashFindStrI(L"\x00E9t\x00E9"), nullptr);   // only ASCII letters fold
    EXPECT_EQ(names.HashFindStrI(L"gamma"), nullptr);

    std::vector<HashNode> nodes(40);
    NodeTable ids;
    ids.HashSetSlotCount(8);
    for (u32 i = 0; i < nodes.size(); ++i) {
        nodes[i].id = 1000 + 7 * i;
        ids.HashAdd(&nodes[i], HashDword(nodes[i].id));
    }
    for (u32 i = 0; i < nodes.size(); ++i)
        ASSERT_EQ(ids.HashFindDword(1000 + 7 * i), &nodes[i]);
    EXPECT_EQ(ids.HashFindDword(1001), nullptr);
}

TEST(THash, ReAddMovesAndRemoveUnlinks) {
    HashNode a = {}, b = {}, c = {};
    a.id = 1;
    b.id = 2;
    c.id = 3;
    NodeTable table, other;
    table.HashSetSlotCount(8);
    other.HashSetSlotCount(8);
    table.HashAdd(&a, 1);
    table.HashAdd(&b, 2);
    table.HashAdd(&c, 3);

    // Adding again moves the element to the tail, under its new hash.
    table.HashAdd(&a, 9);
    EXPECT_EQ(FullOrder(table), (std::vector<u32>{ 2, 3, 1 }));
    EXPECT_EQ(table.Find(1, 1u), nullptr);
    EXPECT_EQ(table.Find(9, 1u), &a);
    EXPECT_EQ(table.SlotLength(1), 1u);

    // Adding to another table takes it out of this one.
    other.HashAdd(&b, 2);
    EXPECT_EQ(FullOrder(table), (std::vector<u32>{ 3, 1 }));
    EXPECT_EQ(FullOrder(other), (std::vector<u32>{ 2 }));

    table.HashRemove(&c);
    EXPECT_FALSE(c.m_link.IsLinked());
    EXPECT_EQ(table.Find(3, 3u), nullptr);
    EXPECT_EQ(FullOrder(table), (std::vector<u32>{ 1 }));
}

TEST(THash, ClearUnlinksAndDestroyedElementsLeave) {
    std::vector<HashNode> nodes(20);
    {
        NodeTable table;
        table.HashSetSlotCount(8);
        for (u32 i = 0; i < nodes.size(); ++i) {
            nodes[i].id = i;
            table.HashAdd(&nodes[i], i);
        }
        // An element destroyed while in the table takes itself out.
        {
            HashNode temporary = {};
            temporary.id = 99;
            table.HashAdd(&temporary, 3);
            EXPECT_EQ(table.Find(3, 99u), &temporary);
        }
        EXPECT_EQ(table.SlotLength(3), 3u);
        EXPECT_EQ(FullOrder(table).size(), 20u);

        table.HashClear();
        EXPECT_EQ(table.SlotCount(), 0u);
        EXPECT_EQ(table.Head(), nullptr);
        for (const HashNode & node : nodes) {
            EXPECT_FALSE(node.m_link.IsLinked());
            EXPECT_FALSE(node.m_link.m_linkToSlot.IsLinked());
        }
        // The table can be given slots again.
        table.HashSetSlotCount(8);
        table.HashAdd(&nodes[0], 0);
    }
    // The table's destruction unlinked the element it still held.
    EXPECT_FALSE(nodes[0].m_link.IsLinked());
}

TEST(THash, RuntimeOffsetAndKeyTypes) {
    // Elements deriving from the key types, with the offset given at construction.
    struct Named : CHashKeyStrPtrI {
        THashLink link;
        explicit Named (const wchar_t * name) : CHashKeyStrPtrI(name) {}
    };
    Named x(L"Kettle"), y(L"pot");
    THash<Named> table((u32)((unsigned_ptr)&x.link - (unsigned_ptr)&x));
    table.HashSetSlotCount(8);
    table.HashAdd(&x);
    table.HashAdd(&y);
    EXPECT_EQ(table.Find(CHashKeyStrPtrI(L"KETTLE")), &x);
    EXPECT_EQ(table.HashFindStrI(L"POT"), &y);

    struct Id : THashKeyVal<u32> {
        THashLink link;
        explicit Id (u32 id) : THashKeyVal<u32>(id) {}
    };
    Id one(1), two(2);
    THash<Id> ids;
    ids.SetLinkOffset((u32)((unsigned_ptr)&one.link - (unsigned_ptr)&one));
    ids.HashSetSlotCount(2);
    ids.HashAdd(&one);
    ids.HashAdd(&two);
    EXPECT_EQ(ids.Find(THashKeyVal<u32>(2)), &two);
    EXPECT_EQ(ids.HashFindDword(1), &one);
    EXPECT_EQ(ids.HashFindDword(3), nullptr);
}
