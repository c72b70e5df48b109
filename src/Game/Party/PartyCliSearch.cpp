// PartyCliSearch: the party search: the listings the server announces, the own listing and the requests between listings.
#include "Game/Party/PartyCliInt.h"

void PartyCliSearchClear (PartySearchState * search, bool whole) {
    for (PartyListing * listing : search->listings)
        MemFree(listing);
    search->listings.Free();
    if (whole) {
        search->outgoing.Free();
        search->incoming.Free();
    }
}
