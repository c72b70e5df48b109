// GcPortalXmlFuzz: the web portal's replies read by the portal's own scanner, which must stay inside the reply and always end.
#include "FuzzUtil.h"

#include "Game/Net/Cli/GcPortalXml.h"

#include <initializer_list>

// Replies are small; a longer input only slows the run.
#define PORTAL_FUZZ_MAX (64 * 1024)

static const uint8_t * s_begin;
static const uint8_t * s_end;

static void PortalFuzzInside (const GcXmlSpan & span) {
    FUZZ_CHECK((const uint8_t *)span.text >= s_begin);
    FUZZ_CHECK((const uint8_t *)span.text + span.bytes <= s_end);
}

static void PortalFuzzElement (const GcXmlElement & element) {
    PortalFuzzInside(element.name);
    PortalFuzzInside(element.attributes);
    PortalFuzzInside(element.content);
    FUZZ_CHECK(element.name.bytes > 0);
    for (const char * name : { "code", "server", "module", "line" }) {
        GcXmlSpan value;
        if (GcXmlAttribute(element, name, &value))
            PortalFuzzInside(value);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > PORTAL_FUZZ_MAX)
        return 0;
    FuzzBlock reply(data, (unsigned)size);
    s_begin = reply.data;
    s_end   = reply.data + reply.bytes;
    GcXmlElement root;
    if (!GcXmlRoot((const char *)reply.data, reply.bytes, &root))
        return 0;
    PortalFuzzElement(root);
    for (const char * name : { "Session", "UserId", "AuthType", "Token", "KeyData" }) {
        GcXmlElement element;
        if (GcXmlFind(root.content, name, &element)) {
            PortalFuzzElement(element);
            // A child lies within its parent's content.
            FUZZ_CHECK(element.content.text >= root.content.text);
            FUZZ_CHECK(element.content.text + element.content.bytes <= root.content.text + root.content.bytes);
        }
    }
    // Walking the rows moves forward every time and ends.
    const char * cursor = nullptr;
    const char * last   = root.content.text;
    GcXmlElement row;
    unsigned     rows = 0;
    while (GcXmlFind(root.content, "Row", &row, &cursor)) {
        PortalFuzzElement(row);
        FUZZ_CHECK(cursor > last && cursor <= root.content.text + root.content.bytes);
        last = cursor;
        FUZZ_CHECK(++rows <= reply.bytes);
        GcXmlElement alias;
        if (GcXmlFind(row.content, "Alias", &alias))
            PortalFuzzElement(alias);
    }
    return 0;
}
