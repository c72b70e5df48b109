// Dns: host names of the service's servers, built from a base domain, a role prefix and numbers.
#pragma once

#include "Base/Rtl/Types.h"

enum {
    DNS_NAME_FQDN       = 1,    // end with "." (a fully qualified name)
    DNS_NAME_SUB_NUMBER = 2,    // write the sub-number even when it is 1
};

// prefix + number [+ "." sub-number] + "." + base domain [+ "."]; returns
// the characters written. Sub-numbers take at most three characters with
// their dot, so up to 99.
unsigned DnsNameBuild (unsigned dnsBase, const wchar_t * prefix, unsigned number, unsigned subNumber,
                       unsigned chars, wchar_t * buffer, unsigned flags);
