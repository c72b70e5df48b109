// Product: the identity constants of the program.
#pragma once

#include "Base/Rtl/Types.h"

// The program's full title, spelled once: the device window's caption, which
// the single-instance rule looks for, the download windows' caption, and the
// last embedded text. ASCII, so its wide form has the same characters.
constexpr char PRODUCT_TITLE[] = "Valdren Ascendant";

// The build that crash reports and the network diagnostic tool's log name.
// It is not ProgramGetBuild, the number the log-in and recordings carry.
#define PRODUCT_REPORT_BUILD 37969u

const wchar_t * ProductGetName ();
const wchar_t * ProductGetTag ();
const wchar_t * ProductGetShortNameW ();
const char *    ProductGetShortNameA ();
unsigned        ProgramGetId ();
unsigned        ProgramGetBuild ();

//============================================================================
// Service endpoints
//
// The maker's outside endpoints, kept in this one place so that no protocol
// module spells a host or an address of its own. The product's values are
// the defaults; tests point them at loopback peers before use.
//============================================================================
enum ProductEndpoint {
    PRODUCT_ENDPOINT_PORTAL_HOST,       // the web-portal gate
    PRODUCT_ENDPOINT_REPORT_SERVER,     // the bug-report mail server, "host:port"
    PRODUCT_ENDPOINT_MAIL_DOMAIN,       // the maker's mail domain
    PRODUCT_ENDPOINT_REPORT_SENDER,     // the placeholder sender of report mails
    PRODUCT_ENDPOINT_REPORT_RECIPIENTS, // the bug-report mailboxes, separated by ";"
    // The network diagnostic tool's hosts, each a name or "name:port".
    PRODUCT_ENDPOINT_DIAG_ADDRESS,      // the web service that echoes the caller's address
    PRODUCT_ENDPOINT_DIAG_SERVER,       // the maker's diagnostic server
    PRODUCT_ENDPOINT_DIAG_FILE_SERVER,  // the maker's file server
    PRODUCT_ENDPOINT_DIAG_AUTH_SERVER,  // the maker's authentication server
    PRODUCT_ENDPOINT_DIAG_PORTAL,       // the publisher's portal gate
    PRODUCT_ENDPOINT_DIAG_ROUTE,        // the maker's route-test host
    PRODUCT_ENDPOINTS
};
// Characters of an endpoint text, terminator included.
#define PRODUCT_ENDPOINT_CHARS 256

// Never null. Reading needs no heap: the crash dialog reads them.
const char * ProductGetEndpoint (unsigned which);
// Copies the text (cut to PRODUCT_ENDPOINT_CHARS - 1); set before the
// endpoint's users start, as options and tests do.
void         ProductSetEndpoint (unsigned which, const char * text);
