// Dns: the two base domains and the host-name pattern.
#include "Base/Services/Dns.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

static const char * const s_dnsBaseNames[] = {
    "valdren.com",
    "valdren.net",
};

unsigned DnsNameBuild (unsigned dnsBase, const wchar_t * prefix, unsigned number, unsigned subNumber,
                       unsigned chars, wchar_t * buffer, unsigned flags) {
    ASSERT((unsigned)dnsBase < arrsize(s_dnsBaseNames));
    wchar_t sub[4] = L"";
    if (subNumber != 1 || (flags & DNS_NAME_SUB_NUMBER))
        StrPrintf(sub, arrsize(sub), L".%u", subNumber);
    return (unsigned)StrPrintf(buffer, chars, L"%s%u%s.%S%s", prefix, number, sub, s_dnsBaseNames[dnsBase],
                               (flags & DNS_NAME_FQDN) ? L"." : L"");
}
