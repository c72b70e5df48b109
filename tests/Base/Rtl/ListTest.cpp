// ListTest: tests of intrusive lists (linking, unlinking, splicing) and owner rings.
#include "Base/Rtl/List.h"
#include "Base/Rtl/Ring.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <string>
#include <vector>

// The link is not first, so that a wrong offset shows as a wrong node.
struct ListNode {
    int   m_id;
    TLink m_link;
    TLink m_other;
    explicit ListNode (int id = 0) : m_id(id) {}
};

typedef LIST_DECL(ListNode, m_link) NodeList;

// Ids walked forwards; the walk backwards must give the same ids reversed,
// so a broken back pointer shows too.
static std::vector<int> Ids (const TList<ListNode> & list) {
    std::vector<int> forward, backward;
    for (ListNode * n = list.Head(); n; n = list.Next(n))
        forward.push_back(n->m_id);
    for (ListNode * n = list.Tail(); n; n = list.Prev(n))
        backward.insert(backward.begin(), n->m_id);
    EXPECT_EQ(forward, backward);
    return forward;
}

static bool SelfLinked (const TLink & link) {
    return link.m_prevLink == &link && TermCheck((const void *)link.m_nextNode);
}

class ListTest : public ::testing::Test {
protected:
    ListNode m_nodes[8] = { ListNode(0), ListNode(1), ListNode(2), ListNode(3), ListNode(4), ListNode(5), ListNode(6), ListNode(7) };
    NodeList m_list;

    void LinkTail (std::initializer_list<int> ids, TList<ListNode> * list = nullptr) {
        for (int id : ids)
            (list ? list : &m_list)->LinkTail(&m_nodes[id]);
    }
};

TEST_F(ListTest, EmptyAndHeadLinking) {
    EXPECT_EQ(m_list.Head(), nullptr);
    EXPECT_EQ(m_list.Tail(), nullptr);
    EXPECT_EQ(m_list.LinkOffset(), offsetof(ListNode, m_link));
    m_list.Link(&m_nodes[1], LIST_LINK_AFTER, nullptr);
    EXPECT_EQ(m_list.Head(), &m_nodes[1]);
    EXPECT_EQ(m_list.Tail(), &m_nodes[1]);
    m_list.Link(&m_nodes[2], LIST_LINK_AFTER, nullptr);
    EXPECT_EQ(m_list.Head(), &m_nodes[2]);
    EXPECT_EQ(m_list.Tail(), &m_nodes[1]);
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 2, 1 }));
}

// Each case links node `node` relative to `existing` (-1: none) into the list 1 2 3.
TEST_F(ListTest, LinkAfterAndBefore) {
    struct {
        int              node;
        ELinkType        type;
        int              existing;
        std::vector<int> expect;
    } cases[] = {
        { 5, LIST_LINK_AFTER, -1, { 5, 1, 2, 3 } },
        { 5, LIST_LINK_BEFORE, -1, { 1, 2, 3, 5 } },
        { 5, LIST_LINK_AFTER, 1, { 1, 5, 2, 3 } },
        { 5, LIST_LINK_AFTER, 3, { 1, 2, 3, 5 } },
        { 5, LIST_LINK_BEFORE, 1, { 5, 1, 2, 3 } },
        { 5, LIST_LINK_BEFORE, 3, { 1, 2, 5, 3 } },
        // Linking a node already in the list moves it.
        { 1, LIST_LINK_AFTER, 3, { 2, 3, 1 } },
        { 3, LIST_LINK_BEFORE, 1, { 3, 1, 2 } },
        { 2, LIST_LINK_BEFORE, -1, { 1, 3, 2 } },
        { 1, LIST_LINK_BEFORE, 2, { 1, 2, 3 } },   // already there: unchanged
    };
    for (auto & c : cases) {
        NodeList list;
        LinkTail({ 1, 2, 3 }, &list);
        list.Link(&m_nodes[c.node], c.type, c.existing < 0 ? nullptr : &m_nodes[c.existing]);
        EXPECT_EQ(Ids(list), c.expect) << "node " << c.node << " type " << c.type << " existing " << c.existing;
        list.UnlinkAll();
    }
}

TEST_F(ListTest, LinkMovesBetweenLists) {
    NodeList other;
    LinkTail({ 1, 2, 3 });
    LinkTail({ 4 }, &other);
    other.Link(&m_nodes[2], LIST_LINK_AFTER, &m_nodes[4]);
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 1, 3 }));
    EXPECT_EQ(Ids(other), (std::vector<int>{ 4, 2 }));
}

TEST_F(ListTest, ElementInTwoListsThroughTwoLinks) {
    TList<ListNode> byOther(offsetof(ListNode, m_other));
    LinkTail({ 1, 2, 3 });
    byOther.LinkHead(&m_nodes[1]);
    byOther.LinkHead(&m_nodes[3]);
    m_list.Unlink(&m_nodes[3]);
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 1, 2 }));
    EXPECT_EQ(Ids(byOther), (std::vector<int>{ 3, 1 }));
    byOther.UnlinkAll();
}

TEST_F(ListTest, UnlinkIsRepeatable) {
    LinkTail({ 1, 2, 3 });
    m_list.Unlink(&m_nodes[2]);
    EXPECT_TRUE(SelfLinked(m_nodes[2].m_link));
    m_list.Unlink(&m_nodes[2]);
    ListUnlink(&m_list, &m_nodes[2]);
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 1, 3 }));
    m_list.Unlink(&m_nodes[1]);
    m_list.Unlink(&m_nodes[3]);
    EXPECT_EQ(m_list.Head(), nullptr);
    EXPECT_EQ(m_list.Tail(), nullptr);
}

TEST_F(ListTest, UnlinkAllLeavesElementsSelfLinked) {
    LinkTail({ 0, 1, 2, 3 });
    ListUnlinkAll(&m_list);
    EXPECT_EQ(m_list.Head(), nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(SelfLinked(m_nodes[i].m_link)) << i;
        EXPECT_EQ(m_nodes[i].m_link.CalcLinkOffset(), offsetof(ListNode, m_link)) << i;
    }
    m_list.Unlink(&m_nodes[2]);            // harmless
    LinkTail({ 3, 2 });
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 3, 2 }));
}

TEST_F(ListTest, DestroyingAnElementUnlinksIt) {
    LinkTail({ 1, 3 });
    {
        ListNode temp(2);
        m_list.Link(&temp, LIST_LINK_AFTER, &m_nodes[1]);
        EXPECT_EQ(Ids(m_list), (std::vector<int>{ 1, 2, 3 }));
    }
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 1, 3 }));
}

//============================================================================
// Splice
//============================================================================
TEST_F(ListTest, SpliceWholeListIntoEmpty) {
    NodeList source;
    LinkTail({ 1, 2, 3, 4 }, &source);
    ListSplice(&m_list, &source, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 1, 2, 3, 4 }));
    EXPECT_EQ(source.Head(), nullptr);
    EXPECT_EQ(source.Tail(), nullptr);
    // Both lists still work afterwards.
    LinkTail({ 5 }, &source);
    m_list.Unlink(&m_nodes[4]);
    EXPECT_EQ(Ids(source), (std::vector<int>{ 5 }));
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 1, 2, 3 }));
}

// Source 0 1 2 3 4, target 5 6; the range lies strictly between after and before.
TEST_F(ListTest, SpliceRanges) {
    struct {
        int              after, before;
        ELinkType        type;
        int              target;
        std::vector<int> expectTarget, expectSource;
    } cases[] = {
        { 0, 4, LIST_LINK_AFTER, -1, { 1, 2, 3, 5, 6 }, { 0, 4 } },
        { 0, 4, LIST_LINK_BEFORE, -1, { 5, 6, 1, 2, 3 }, { 0, 4 } },
        { -1, 2, LIST_LINK_AFTER, 5, { 5, 0, 1, 6 }, { 2, 3, 4 } },
        { 2, -1, LIST_LINK_BEFORE, 6, { 5, 3, 4, 6 }, { 0, 1, 2 } },
        { 3, -1, LIST_LINK_AFTER, 6, { 5, 6, 4 }, { 0, 1, 2, 3 } },
        { 1, 2, LIST_LINK_AFTER, -1, { 5, 6 }, { 0, 1, 2, 3, 4 } },   // empty range
        { 4, -1, LIST_LINK_AFTER, -1, { 5, 6 }, { 0, 1, 2, 3, 4 } },  // empty range at the end
    };
    for (auto & c : cases) {
        NodeList source, target;
        LinkTail({ 0, 1, 2, 3, 4 }, &source);
        LinkTail({ 5, 6 }, &target);
        target.Splice(&source, c.after < 0 ? nullptr : &m_nodes[c.after], c.before < 0 ? nullptr : &m_nodes[c.before],
                      c.type, c.target < 0 ? nullptr : &m_nodes[c.target]);
        EXPECT_EQ(Ids(target), c.expectTarget) << "after " << c.after << " before " << c.before;
        EXPECT_EQ(Ids(source), c.expectSource) << "after " << c.after << " before " << c.before;
        source.UnlinkAll();
        target.UnlinkAll();
    }
}

//============================================================================
// Offsets and construction
//============================================================================
TEST_F(ListTest, OffsetSetLater) {
    TList<ListNode> list;
    EXPECT_EQ(list.LinkOffset(), LINK_OFFSET_UNINIT);
    list.SetLinkOffset(offsetof(ListNode, m_other));
    list.LinkTail(&m_nodes[1]);
    list.LinkTail(&m_nodes[2]);
    EXPECT_EQ(Ids(list), (std::vector<int>{ 1, 2 }));
    EXPECT_FALSE(m_nodes[1].m_link.IsLinked());
    EXPECT_TRUE(m_nodes[1].m_other.IsLinked());
    list.UnlinkAll();
}

TEST(List, ConstructInPlace) {
    struct At8 {
        void * m_data;
        TLink  m_link;
    };
    struct At16 {
        void * m_data[2];
        TLink  m_link;
    };
    alignas(TListBase) u8 raw[2][sizeof(TListBase)];
    TListBase * list8  = (TListBase *)raw[0];
    TListBase * list16 = (TListBase *)raw[1];
    ListConstruct8(list8);
    ListConstruct16(list16);
    At8  a;
    At16 b;
    list8->LinkTail(&a);
    list16->LinkTail(&b);
    EXPECT_EQ(list8->LinkOf(&a), &a.m_link);
    EXPECT_EQ(list16->LinkOf(&b), &b.m_link);
    EXPECT_EQ(list8->Head(), &a);
    EXPECT_EQ(list16->Tail(), &b);
    list8->~TListBase();
    list16->~TListBase();
}

TEST(List, TreeNodes) {
    alignas(TListTreeNode) u8 raw[3][sizeof(TListTreeNode)];
    TListTreeNode * nodes[3];
    for (int i = 0; i < 3; ++i) {
        nodes[i] = (TListTreeNode *)raw[i];
        ListConstructTree12(nodes[i]);
    }
    TListBase & children = nodes[0]->m_children;
    children.LinkTail(nodes[1]);
    children.LinkTail(nodes[2]);
    EXPECT_EQ(children.LinkOffset(), offsetof(TListTreeNode, m_link));
    EXPECT_EQ(children.Head(), nodes[1]);
    EXPECT_EQ(children.Next(nodes[1]), nodes[2]);
    EXPECT_EQ(children.Next(nodes[2]), nullptr);
    EXPECT_EQ(children.Prev(nodes[2]), nodes[1]);
    for (int i = 2; i >= 0; --i)
        nodes[i]->~TListTreeNode();
}

//============================================================================
// Assertions
//============================================================================
TEST_F(ListTest, Assertions) {
    LinkTail({ 1, 2 });
    TList<ListNode> unset;
    TList<ListNode> otherOffset(offsetof(ListNode, m_other));
    otherOffset.LinkTail(&m_nodes[5]);
    EXPECT_ASSERTION(m_list.Splice(&m_list, nullptr, nullptr, LIST_LINK_AFTER, nullptr), "sourceTerminator != &m_terminator");
    EXPECT_ASSERTION(m_list.Splice(&otherOffset, nullptr, nullptr, LIST_LINK_AFTER, nullptr), "m_linkOffset == list->m_linkOffset");
    {
        NodeList source;
        LinkTail({ 3 }, &source);
        EXPECT_ASSERTION(m_list.Splice(&source, nullptr, nullptr, (ELinkType)3, nullptr), "No valid case for switch variable 'linkType'");
        source.UnlinkAll();
    }
    EXPECT_ASSERTION(m_list.Link(&m_nodes[1], LIST_LINK_AFTER, &m_nodes[1]), "node != existingNode");
    EXPECT_ASSERTION(m_list.Link(&m_nodes[3], (ELinkType)0, &m_nodes[1]), "(linkType == LIST_LINK_AFTER) || (linkType == LIST_LINK_BEFORE)");
    // An existing node of a list with another link offset.
    EXPECT_ASSERTION(otherOffset.Link(&m_nodes[6], LIST_LINK_AFTER, &m_nodes[1]), "linkOffset == CalcLinkOffset()");
    EXPECT_ASSERTION(unset.Head(), "m_linkOffset != LINK_OFFSET_UNINIT");
    EXPECT_ASSERTION(m_list.SetLinkOffset(0), "!Head()");
    EXPECT_ASSERTION(m_list.Unlink(nullptr), "node");
    EXPECT_ASSERTION(ListInitLink((TLink *)((u8 *)&m_nodes[7].m_link + 2)), "!((unsigned_ptr)this & 3)");
    otherOffset.UnlinkAll();
}

//============================================================================
// Rings
//============================================================================
TEST(Ring, ClearAndSetOwner) {
    TRingNode nodes[4];
    for (TRingNode & node : nodes)
        RingInit(&node);
    RingLinkAfter(&nodes[1], &nodes[0]);
    RingLinkAfter(&nodes[2], &nodes[1]);
    int owner;
    RingSetOwner(&nodes[1], &owner);
    EXPECT_EQ(nodes[0].m_next, &nodes[1]);
    EXPECT_EQ(nodes[2].m_next, &nodes[0]);
    EXPECT_EQ(nodes[0].m_prev, &nodes[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nodes[i].m_owner, &owner) << i;
    EXPECT_EQ(nodes[3].m_owner, nullptr);       // not in the ring

    RingClear(&nodes[2]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nodes[i].m_prev, &nodes[i]) << i;
        EXPECT_EQ(nodes[i].m_next, &nodes[i]) << i;
        EXPECT_EQ(nodes[i].m_owner, nullptr) << i;
    }

    // A lone node is a ring of one.
    RingSetOwner(&nodes[3], &owner);
    EXPECT_EQ(nodes[3].m_owner, &owner);
    RingClear(&nodes[3]);
    EXPECT_EQ(nodes[3].m_owner, nullptr);
}

TEST(Ring, UnlinkKeepsTheRestOfTheRing) {
    TRingNode nodes[3];
    for (TRingNode & node : nodes)
        RingInit(&node);
    RingLinkAfter(&nodes[1], &nodes[0]);
    RingLinkAfter(&nodes[2], &nodes[1]);
    RingUnlink(&nodes[1]);
    EXPECT_EQ(nodes[0].m_next, &nodes[2]);
    EXPECT_EQ(nodes[2].m_prev, &nodes[0]);
    EXPECT_EQ(nodes[1].m_next, &nodes[1]);
}

TEST_F(ListTest, InsertBefore) {
    // Into the list 1 2 3: before an element, at the tail for none, and a move.
    struct { int node, existing; std::vector<int> expect; } cases[] = {
        { 5, 1, { 5, 1, 2, 3 } },
        { 5, 3, { 1, 2, 5, 3 } },
        { 5, -1, { 1, 2, 3, 5 } },
        { 3, 1, { 3, 1, 2 } },
    };
    for (auto & c : cases) {
        NodeList list;
        LinkTail({ 1, 2, 3 }, &list);
        ListInsertBefore(&list, &m_nodes[c.node], c.existing < 0 ? nullptr : &m_nodes[c.existing]);
        EXPECT_EQ(Ids(list), c.expect) << c.node << " before " << c.existing;
        list.UnlinkAll();
    }
    // From another list: it leaves that one.
    NodeList other;
    LinkTail({ 1, 2 }, &other);
    LinkTail({ 3 });
    ListInsertBefore(&m_list, &m_nodes[2], &m_nodes[3]);
    EXPECT_EQ(Ids(other), (std::vector<int>{ 1 }));
    EXPECT_EQ(Ids(m_list), (std::vector<int>{ 2, 3 }));
}
