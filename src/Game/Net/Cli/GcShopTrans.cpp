// GcShopTrans: the in-game store's requests as transactions: session, catalogue, checkout, promotions.
#include "Game/Net/Cli/GcAuthTrans.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

namespace {

class GcTransShopInit : public GcTrans {
public:
    GcTransShopInit () : GcTrans(GC_TRANS_WORD(GC_TRANS_SHOP_INIT), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { GcAuthCmdSendShopInit(m_transId); }
    void OnPostEvent () override {
        if (m_error)
            LogPrint(LOG_ERROR, "%S error = %u", L"Gc::GcTransShopInit::OnPostEvent", m_error);
        PostResult(GC_KIND_SHOP_INIT, &m_event, sizeof(m_event));
    }

    GcCodeResult m_event;
};

class GcTransShopEnd : public GcTrans {
public:
    GcTransShopEnd () : GcTrans(GC_TRANS_WORD(GC_TRANS_SHOP_END), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { GcAuthCmdSendShopEnd(m_transId); }
    void OnPostEvent () override {
        LogPrint(LOG_DEBUG, "%S error = %u", L"Gc::GcTransShopEnd::OnPostEvent", m_error);
        PostResult(GC_KIND_SHOP_END, &m_event, sizeof(m_event));
    }

    GcCodeResult m_event;
};

} // namespace

void GcTransShopCatalog::OnSendTrans () {
    GcAuthCmdSendShopCatalog(m_transId);
}

void GcTransShopCatalog::OnPostEvent () {
    if (m_error)
        LogPrint(LOG_ERROR, "%S error = %u", L"Gc::GcTransShopCatalog::OnPostEvent", m_error);
    PostResult(GC_KIND_SHOP_CATALOG, &m_event, sizeof(m_event));
}

void GcTransShopCheckout::OnSendTrans () {
    LogPrint(LOG_DEBUG, "%S transId = %u", L"Gc::GcTransShopCheckout::OnSendTrans", m_transId);
    MemZero(&m_event, sizeof(m_event));
    GcAuthCmdSendShopCheckout(m_transId, m_platformUserId, m_value, m_itemCount, m_itemIds, m_quantities);
}

void GcTransShopCheckout::OnPostEvent () {
    LogPrint(m_error ? LOG_ERROR : LOG_DEBUG, "%S transId = %u error = %u", L"Gc::GcTransShopCheckout::OnPostEvent",
             m_transId, m_error);
    PostResult(GC_KIND_SHOP_CHECKOUT, &m_event, sizeof(m_event));
}

void GcTransPromotions::OnSendTrans () {
    GcAuthCmdSendPromotions(m_transId);
}

void GcTransPromotions::OnPostEvent () {
    if (m_error)
        LogPrint(LOG_ERROR, "%S error = %u", L"Gc::GcTransShopPromotionBits::OnPostEvent", m_error);
    PostResult(GC_KIND_PROMOTIONS, &m_event, sizeof(m_event));
}

//============================================================================
// Makers
//============================================================================
void NetGameClientShopInit () {
    new GcTransShopInit;
    GcTransRunQueue();
}

void NetGameClientShopCatalog () {
    LogPrint(LOG_DEBUG, "%S", L"NetGameClientShopCatalog");
    new GcTransShopCatalog;
    GcTransRunQueue();
}

void NetGameClientShopCheckout (unsigned itemCount, const u32 itemIds[], const u32 quantities[], u32 value) {
    LogPrint(LOG_DEBUG, "%S", L"NetGameClientShopCheckout");
    ASSERT(itemCount <= GC_CATALOG_ITEMS);
    ASSERT(!itemCount || (itemIds && quantities));
    GcTransShopCheckout * trans = new GcTransShopCheckout;
    // Without a platform the text is empty and the id 0.
    const char * userText  = PlatformGetUserIdText();
    trans->m_platformUserId = userText && userText[0] ? (u64)StrToInt64A(userText, nullptr, 10) : 0;
    trans->m_value          = value;
    trans->m_itemCount      = itemCount;
    if (itemCount) {
        MemCopy(trans->m_itemIds, itemIds, itemCount * sizeof(u32));
        MemCopy(trans->m_quantities, quantities, itemCount * sizeof(u32));
    }
    GcTransRunQueue();
}

void NetGameClientShopEnd () {
    LogPrint(LOG_DEBUG, "%S", L"NetGameClientShopEnd");
    new GcTransShopEnd;
    GcTransRunQueue();
}

void NetGameClientQueryPromotions () {
    new GcTransPromotions;
    GcTransRunQueue();
}
