// GcAuthSeam: what the authentication server's handlers call, on the fuzz build: an account that touches every byte handed to it, a waiting transaction of each type, archive files in memory.
#include "../FuzzUtil.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcTrans.h"

// Reads every byte, so that a handler passing more than its record holds is seen.
static volatile u32 s_touched;

static void Touch (const void * data, size_t bytes) {
    u32 sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += ((const u8 *)data)[i];
    s_touched += sum;
}

static void TouchText (const wchar_t * text) {
    Touch(text, (StrLen(text) + 1) * sizeof(wchar_t));
}

//============================================================================
// The account
//============================================================================
static GcCharSummary s_summary;
static unsigned      s_notes;

GcCharSummary * GcAccountFindOrAddCharacter (const wchar_t name[]) {
    TouchText(name);
    return &s_summary;
}

void GcAccountSetStatus (u32) {}

void GcAccountSetRights (const u8 accessMask[8], const u8 rightsMask[8], const void * entries, unsigned bytes) {
    Touch(accessMask, 8);
    Touch(rightsMask, 8);
    Touch(entries, bytes);
}

void GcAccountAddNote (u32, u32, const u8 key[16], const wchar_t name1[], const wchar_t name2[], const wchar_t text[]) {
    Touch(key, 16);
    TouchText(name1);
    TouchText(name2);
    TouchText(text);
    ++s_notes;
}

unsigned GcAccountNoteCount () {
    return s_notes;
}

void GcAccountSetAuthDataBlob (const void * data, unsigned bytes) {
    Touch(data, bytes);
}

void GcAccountSetChatFilterReady () {}

void GcAccountPost (u32, const void * data, unsigned bytes) {
    Touch(data, bytes);
}

//============================================================================
// The session
//============================================================================
static TArray<u8> s_filterBuffer;

void GcAuthCmdAcceptHello (GcAuthSession *, u32, u32) {}
void GcAuthCmdSetLoggedIn (GcAuthSession *) {}
void GcAuthCmdSetFilterCheckValue (u32) {}

TArray<u8> * GcAuthCmdFilterBuffer (GcAuthSession *) {
    return &s_filterBuffer;
}

//============================================================================
// Waiting transactions: one of each type the handlers read, ids 1 to 7
//============================================================================
GcTrans::GcTrans (u32 typeWord, u32 protocol)
    : m_type(typeWord), m_protocol(protocol), m_state(0), m_error(0), m_token(0), m_transId(1) {}
GcTrans::~GcTrans () {}
bool GcTrans::OnConnect () {
    return true;
}
void * GcTrans::operator new (size_t bytes) {
    return malloc(bytes);
}
void GcTrans::operator delete (void * block, size_t) {
    free(block);
}

// The transaction types' own work is not the handlers': each only keeps
// what it is handed.
GcTransPortalLogin::GcTransPortalLogin () : GcTrans(GC_TRANS_WORD(GC_TRANS_PORTAL_LOGIN), GC_PROTOCOL_AUTH) {}
bool GcTransPortalLogin::OnConnect () {
    return true;
}
void GcTransPortalLogin::OnSendTrans () {}
void GcTransPortalLogin::OnPostEvent () {}
void GcTransPortalLogin::OnRecvAddress (const u8 address[24], u32) {
    Touch(address, 24);
}
void GcTransSelectCharacter::OnSendTrans () {}
void GcTransSelectCharacter::OnPostEvent () {}
void GcTransSelectCharacter::OnRecvAddress (const u8 address[24], u32) {
    Touch(address, 24);
}
void GcTransJoinGame::OnSendTrans () {}
void GcTransJoinGame::OnPostEvent () {}
void GcTransJoinGame::OnRecvAddress (const u8 address[24], u32) {
    Touch(address, 24);
}
void GcTransDistrictCounts::OnSendTrans () {}
void GcTransDistrictCounts::OnPostEvent () {}
void GcTransShopCatalog::OnSendTrans () {}
void GcTransShopCatalog::OnPostEvent () {}
void GcTransShopCheckout::OnSendTrans () {}
void GcTransShopCheckout::OnPostEvent () {}
void GcTransPromotions::OnSendTrans () {}
void GcTransPromotions::OnPostEvent () {}

static GcTransPortalLogin     s_login;
static GcTransSelectCharacter s_select;
static GcTransJoinGame        s_join;
static GcTransDistrictCounts  s_districts;
static GcTransShopCatalog     s_catalog;
static GcTransShopCheckout    s_checkout;
static GcTransPromotions      s_promotions;
static GcTrans * const        s_trans[] = { &s_login, &s_select, &s_join, &s_districts, &s_catalog, &s_checkout,
                                            &s_promotions };

static GcTrans * SeamTrans (u32 transId) {
    if (!transId || transId > sizeof(s_trans) / sizeof(s_trans[0]))
        return nullptr;
    GcTrans * trans = s_trans[transId - 1];
    trans->m_transId = transId;
    return trans;
}

bool GcTransComplete (u32 transId, u32 error) {
    GcTrans * trans = SeamTrans(transId);
    if (!trans)
        return false;
    trans->m_error = error;
    return error == 0;
}

GcTrans * GcTransFind (u32 transId) {
    return SeamTrans(transId);
}

GcTrans * GcTransFindSent (u32 transId, u32 type) {
    GcTrans * trans = SeamTrans(transId);
    if (!trans || (type != GC_TRANS_ANY_TYPE && type != trans->Type()))
        return nullptr;
    return trans;
}

//============================================================================
// Archive files, kept by the memory file seam
//============================================================================
HFile FileOpenId (FileId fileId, unsigned flags, unsigned * error) {
    wchar_t path[3];
    MakeArchiveFilePath(fileId, path);
    return FileOpen(path, flags, error);
}

bool FileDelete (const wchar_t *, unsigned * error) {
    if (error)
        *error = 0;
    return true;
}
