// Hash: slot management, addition with growth, removal and clearing of intrusive hash tables.
#include "Base/Rtl/Hash.h"

#include <new>

static const u32 FULL_LINK_OFFSET = offsetof(THashLink, m_linkToFull);
static const u32 SLOT_LINK_OFFSET = offsetof(THashLink, m_linkToSlot);

THashBase::THashBase () : m_linkOffset(LINK_OFFSET_UNINIT), m_slotMask(0) {
    ASSERT(!m_slotListArray.Count());
    ASSERT(!m_slotMask);
}

THashBase::THashBase (u32 linkOffset)
    : m_linkOffset(linkOffset), m_fullList(linkOffset + FULL_LINK_OFFSET), m_slotMask(0) {
    ASSERT(!m_fullList.Head());
    ASSERT(!m_slotListArray.Count());
    ASSERT(!m_slotMask);
}

void THashBase::SetLinkOffset (u32 linkOffset) {
    ASSERT(!m_slotListArray.Count());
    m_fullList.SetLinkOffset(linkOffset + FULL_LINK_OFFSET);
    m_linkOffset = linkOffset;
}

void THashBase::DestroySlots () {
    // Destroying a slot list unlinks its elements' slot links.
    for (unsigned i = 0; i < m_slotListArray.Count(); ++i)
        SlotList(i)->~TListBase();
    m_slotListArray.SetAllocCount(0, 0);
    m_slotMask = 0;
}

void THashBase::HashSetSlotCount (unsigned count) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT(!(count & (count - 1)));
    ASSERT(count >= 2);
    if (count == m_slotListArray.Count())
        return;

    DestroySlots();
    m_slotListArray.SetCountExact(count);
    for (unsigned i = 0; i < count; ++i)
        new (m_slotListArray[i].storage) TListBase(m_linkOffset + SLOT_LINK_OFFSET);
    m_slotMask = count - 1;

    for (void * node = m_fullList.Head(); node; node = m_fullList.Next(node))
        SlotList(LinkOf(node)->hash & m_slotMask)->LinkTail(node);
}

unsigned THashBase::SlotLength (unsigned slot, unsigned limit) const {
    const TListBase * list = SlotList(slot);
    unsigned length = 0;
    for (void * node = list->Head(); node && length < limit; node = list->Next(node))
        ++length;
    return length;
}

void THashBase::HashAdd (void * node, u32 hash) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    ASSERT_TEXT(node, "node != existingNode");
    ASSERT(m_slotListArray.Count());
    THashLink * link = LinkOf(node);
    // Out of any table first, so that it does not count towards its own slot.
    link->m_linkToSlot.Unlink();
    link->m_linkToFull.Unlink();
    link->hash = hash;

    // Counting only one slot, and only up to the crowding mark, keeps the
    // test cheap; one unlucky slot is enough to double the table.
    unsigned slot = hash & m_slotMask;
    if (2 * m_slotListArray.Count() <= HASH_MAX_SLOTS &&
        SlotLength(slot, HASH_CROWDED_SLOT) >= HASH_CROWDED_SLOT) {
        HashSetSlotCount(2 * m_slotListArray.Count());
        slot = hash & m_slotMask;
    }
    m_fullList.LinkTail(node);
    SlotList(slot)->LinkTail(node);
}

void THashBase::HashRemove (void * node) {
    ASSERT(m_linkOffset != LINK_OFFSET_UNINIT);
    THashLink & link = *LinkOf(node);
    ASSERT(link.m_linkToFull.IsLinked());
    link.m_linkToSlot.Unlink();
    link.m_linkToFull.Unlink();
}

void THashBase::HashClear () {
    DestroySlots();
    if (m_linkOffset != LINK_OFFSET_UNINIT)
        m_fullList.UnlinkAll();
}
