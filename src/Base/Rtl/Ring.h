// Ring: a small circular list of nodes that share an owner word (chains of graphics buffers).
#pragma once

#include "Base/Rtl/Types.h"

// A node alone points at itself both ways.
struct TRingNode {
    TRingNode * m_prev;
    TRingNode * m_next;
    void *      m_owner;
};

// Alone, no owner.
void RingInit (TRingNode * node);

// Takes node out of its ring (leaving it alone) and puts it after existing.
void RingLinkAfter (TRingNode * node, TRingNode * existing);

// Takes node out of its ring; the node keeps its owner.
void RingUnlink (TRingNode * node);

// Every node of the ring that holds node, node included, left alone with no owner.
void RingClear (TRingNode * node);

// The owner word of every node of the ring, node included.
void RingSetOwner (TRingNode * node, void * owner);
