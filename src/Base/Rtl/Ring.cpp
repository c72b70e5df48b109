// Ring: linking and clearing of circular owner rings.
#include "Base/Rtl/Ring.h"

void RingInit (TRingNode * node) {
    node->m_prev  = node;
    node->m_next  = node;
    node->m_owner = nullptr;
}

void RingUnlink (TRingNode * node) {
    node->m_prev->m_next = node->m_next;
    node->m_next->m_prev = node->m_prev;
    node->m_prev         = node;
    node->m_next         = node;
}

void RingLinkAfter (TRingNode * node, TRingNode * existing) {
    RingUnlink(node);
    node->m_prev           = existing;
    node->m_next           = existing->m_next;
    existing->m_next->m_prev = node;
    existing->m_next       = node;
}

void RingClear (TRingNode * node) {
    // Each step reads the next node before cutting the current one loose.
    TRingNode * current = node;
    do {
        TRingNode * next  = current->m_next;
        current->m_prev   = current;
        current->m_next   = current;
        current->m_owner  = nullptr;
        current           = next;
    } while (current != node);
}

void RingSetOwner (TRingNode * node, void * owner) {
    TRingNode * current = node;
    do {
        current->m_owner = owner;
        current          = current->m_next;
    } while (current != node);
}
