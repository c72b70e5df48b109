// PartyCliSearch: the party search: the listings the server announces, the own listing and the requests between listings.
#include "Game/Party/PartyCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Party/PartyCliMsg.h"

void PartyCliSearchClear (PartySearchState * search, bool whole) {
    for (PartyListing * listing : search->listings)
        MemFree(listing);
    search->listings.Free();
    if (whole) {
        search->outgoing.Free();
        search->incoming.Free();
    }
}

static PartyListing * FindListing (PartySearchState * search, u32 listingId) {
    return listingId < search->listings.Count() ? search->listings[listingId] : nullptr;
}

// Listing 0 is no listing: while the party is not listed no request is its own.
static bool IsOwn (const PartySearchState * search, u32 listingId) {
    return search->ownListingId && listingId == search->ownListingId;
}

static void BroadcastId (u32 msgId, u32 listingId) {
    const PartyListingIdRecord msg = { listingId };
    PartyCliBroadcast(msgId, &msg);
}

static void BroadcastChanged (const PartyListing * listing, u32 mask) {
    const PartyListingRecord msg = { listing, mask };
    PartyCliBroadcast(PARTY_MSG_LISTING_CHANGED, &msg);
}

//============================================================================
// Messages
//============================================================================
// A request between two listings began (asked) or ended; only one that
// involves the own listing and another the client knows changes anything.
static void RequestChange (const char * op, u32 listingA, u32 listingB, bool asked) {
    PartyCliContext * context = PartyCliContextFor(op);
    if (!context)
        return;
    PartySearchState * search = &context->m_search;
    if (!FindListing(search, listingA) || !FindListing(search, listingB))
        return;
    if (IsOwn(search, listingA)) {
        if (asked)
            search->outgoing.SetBit(listingB);
        else
            search->outgoing.ClearBit(listingB);
        BroadcastId(asked ? PARTY_MSG_REQUEST_OUT : PARTY_MSG_REQUEST_ENDED, listingB);
    }
    else if (IsOwn(search, listingB)) {
        if (asked)
            search->incoming.SetBit(listingA);
        else
            search->incoming.ClearBit(listingA);
        BroadcastId(asked ? PARTY_MSG_REQUEST_IN : PARTY_MSG_REQUEST_ENDED, listingA);
    }
}

void PartyCliSearchOnRequest (u32 listingA, u32 listingB) {
    RequestChange("PartyCliSearchOnRequest", listingA, listingB, true);
}

void PartyCliSearchOnRequestEnded (u32 listingA, u32 listingB) {
    RequestChange("PartyCliSearchOnRequestEnded", listingA, listingB, false);
}

void PartyCliSearchOnListing (const PartyCliRecvMsg478 & msg) {
    static const char op[] = "PartyCliSearchOnListing";
    PartyCliContext * context = PartyCliContextFor(op);
    if (!context)
        return;
    if (msg.f1 >= PARTY_ID_LIMIT) {
        LogPrint(LOG_ERROR, "%s (listing %u): the id lies beyond the listing table, message 478 is dropped", op, msg.f1);
        return;
    }
    PartySearchState * search  = &context->m_search;
    if (search->listings.Count() <= msg.f1)
        search->listings.GrowZeroed(msg.f1 + 1);
    PartyListing * listing = search->listings[msg.f1];
    bool           fresh   = !listing;
    if (fresh) {
        listing                   = (PartyListing *)MemAlloc(sizeof(PartyListing), MEM_ZERO, __FILE__, __LINE__);
        search->listings[msg.f1] = listing;
    }
    listing->listingId   = msg.f1;
    listing->region      = msg.f2;
    listing->language    = msg.f3;
    listing->valueC      = msg.f4;
    listing->valueD      = msg.f5;
    listing->valueA      = msg.f6;
    listing->valueB      = msg.f7;
    StrCopy(listing->text, msg.f8, arrsize(listing->text));
    StrCopy(listing->leaderName, msg.f9, arrsize(listing->leaderName));
    listing->profession1 = msg.f10;
    listing->profession2 = msg.f11;
    listing->level       = msg.f12;
    listing->valueE      = msg.f13;
    if (fresh) {
        const PartyListingRecord added = { listing, 0 };
        PartyCliBroadcast(PARTY_MSG_LISTING_ADDED, &added);
    }
    else {
        BroadcastChanged(listing, PARTY_LISTING_REWRITTEN);
    }
}

void PartyCliSearchOnOwnListing (u32 listingId) {
    static const char op[] = "PartyCliSearchOnOwnListing";
    PartyCliContext * context = PartyCliContextFor(op);
    if (!context)
        return;
    if (listingId >= PARTY_ID_LIMIT) {
        LogPrint(LOG_ERROR, "%s (listing %u): no listing has such an id, message 479 is dropped", op, listingId);
        return;
    }
    PartySearchState * search = &context->m_search;
    search->ownListingId      = listingId;
    search->outgoing.Free();
    search->incoming.Free();
    BroadcastId(PARTY_MSG_OWN_LISTING, listingId);
}

void PartyCliSearchOnListingRemoved (u32 listingId) {
    static const char op[] = "PartyCliSearchOnListingRemoved";
    PartyCliContext * context = PartyCliContextFor(op);
    if (!context)
        return;
    PartySearchState * search  = &context->m_search;
    PartyListing *     listing = FindListing(search, listingId);
    if (!listing) {
        LogPrint(LOG_ERROR, "%s (listing %u): no such listing, message 480 is dropped", op, listingId);
        return;
    }
    if (search->incoming.Test(listingId) || search->outgoing.Test(listingId)) {
        search->incoming.ClearBit(listingId);
        search->outgoing.ClearBit(listingId);
        BroadcastId(PARTY_MSG_REQUEST_ENDED, listingId);
    }
    MemFree(listing);
    search->listings[listingId] = nullptr;
    BroadcastId(PARTY_MSG_LISTING_REMOVED, listingId);
}

// The listing of a change message: an id beyond the table is refused; an
// empty slot inside it is a listing already gone, and the change is ignored.
static PartyListing * ChangedListing (const char * op, unsigned msgId, u32 listingId) {
    PartyCliContext * context = PartyCliContextFor(op);
    if (!context)
        return nullptr;
    if (listingId >= context->m_search.listings.Count()) {
        LogPrint(LOG_ERROR, "%s (listing %u): the id lies beyond the listing table, message %u is dropped", op,
                 listingId, msgId);
        return nullptr;
    }
    return context->m_search.listings[listingId];
}

void PartyCliSearchOnValuesCD (u32 listingId, u32 valueC, u32 valueD) {
    PartyListing * listing = ChangedListing("PartyCliSearchOnValuesCD", 481, listingId);
    if (!listing)
        return;
    listing->valueC = valueC;
    listing->valueD = valueD;
    BroadcastChanged(listing, PARTY_LISTING_CHANGED_CD);
}

void PartyCliSearchOnValuesAB (u32 listingId, u32 valueA, u32 valueB) {
    PartyListing * listing = ChangedListing("PartyCliSearchOnValuesAB", 482, listingId);
    if (!listing)
        return;
    u32 mask = 0;
    if (listing->valueA != valueA)
        mask |= PARTY_LISTING_CHANGED_A;
    if (listing->valueB != valueB)
        mask |= PARTY_LISTING_CHANGED_B;
    listing->valueA = valueA;
    listing->valueB = valueB;
    if (mask)
        BroadcastChanged(listing, mask);
}

//============================================================================
// Commands
//============================================================================
static PartySearchState * Search () {
    PartyCliContext * context = PartyCliGetContext();
    ASSERT_TEXT(context, "PartyCliGetContext()");
    return &context->m_search;
}

void PartyCliSearchPost (u32 value, const wchar_t * text, u32 listingId) {
    PartySearchState * search = Search();
    if (!FindListing(search, listingId))
        listingId = 0;
    if (!PartyCliIsLeader())
        return;
    PartyCliSendMsg170 msg = {};
    msg.id = 170;
    msg.f1 = value;
    StrCopy(msg.f2, text ? text : L"", arrsize(msg.f2));
    msg.f3 = listingId;
    PartyCliSendRecord(msg);
}

void PartyCliSearchWithdraw () {
    Search();
    if (PartyCliIsLeader())
        PartyCliSendRecord(PartyCliSendMsg171{ 171 });
}

void PartyCliSearchCommand172 (u32 listingId) {
    if (FindListing(Search(), listingId))
        PartyCliSendRecord(PartyCliSendMsg172{ 172, listingId });
}

void PartyCliSearchCommand173 (u32 listingId) {
    if (FindListing(Search(), listingId))
        PartyCliSendRecord(PartyCliSendMsg173{ 173, listingId });
}

void PartyCliSearchCommand174 (u32 value) {
    if (Search()->ownListingId)
        PartyCliSendRecord(PartyCliSendMsg174{ 174, value });
}

//============================================================================
// Readers; without a party client every answer is 0
//============================================================================
u32 PartyCliSearchGetOwnListingId () {
    PartyCliContext * context = PartyCliGetContext();
    return context ? context->m_search.ownListingId : 0;
}

const PartyListing * PartyCliSearchGetListing (u32 listingId) {
    PartyCliContext * context = PartyCliGetContext();
    return context ? FindListing(&context->m_search, listingId) : nullptr;
}

const PartyListing * PartyCliSearchEnum (u32 * index) {
    PartyCliContext * context = PartyCliGetContext();
    if (!context)
        return nullptr;
    const TArray<PartyListing *> & listings = context->m_search.listings;
    for (; *index < listings.Count(); ++*index) {
        if (const PartyListing * listing = listings[*index]) {
            ++*index;
            return listing;
        }
    }
    *index = listings.Count();
    return nullptr;
}

bool PartyCliSearchHasFlagA (u32 listingId) {
    PartyCliContext * context = PartyCliGetContext();
    return context && context->m_search.incoming.Test(listingId);
}

bool PartyCliSearchHasFlagB (u32 listingId) {
    PartyCliContext * context = PartyCliGetContext();
    return context && context->m_search.outgoing.Test(listingId);
}
