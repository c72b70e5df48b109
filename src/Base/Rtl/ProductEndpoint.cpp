// ProductEndpoint: the maker's outside endpoints, with the product's values as defaults.
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"

static char s_endpoints[PRODUCT_ENDPOINTS][PRODUCT_ENDPOINT_CHARS] = {
    "portal.valdren.com",
    "bugs.valdren.com:6112",
    "valdren.com",
    "crash-report@valdren.com",
    "bugs@valdren.com",
    // The diagnostic tool's hosts are placeholders under the product's own
    // domains (the real service names are the operator's to give), so that
    // the host table maps every one of them to loopback in tests and local runs.
    "whatismyip.valdren.net",
    "diag.valdren.com",
    "files.valdren.com",
    "auth.valdren.com",
    "portal.valdren.net",
    "route.valdren.com",
};

const char * ProductGetEndpoint (unsigned which) {
    ASSERT(which < PRODUCT_ENDPOINTS);
    return s_endpoints[which];
}

void ProductSetEndpoint (unsigned which, const char * text) {
    ASSERT(which < PRODUCT_ENDPOINTS);
    ASSERT(text);
    StrCopyA(s_endpoints[which], text, arrsize(s_endpoints[which]));
}
