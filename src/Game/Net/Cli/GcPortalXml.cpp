// GcPortalXml: the bounded scanner of the web portal's small XML replies.
// Replies are outside data: every step stays inside the reply's bytes, nothing recurses and nothing is asserted on.
#include "Game/Net/Cli/GcPortalXml.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

enum {
    XML_TOKEN_END,      // no more tokens, or a tag that cannot be read
    XML_TOKEN_TEXT,
    XML_TOKEN_OTHER,    // declaration, comment, processing instruction
    XML_TOKEN_OPEN,
    XML_TOKEN_EMPTY,    // self-closing
    XML_TOKEN_CLOSE,
};

struct XmlToken {
    unsigned     type;
    const char * start;  // the token's first byte
    const char * next;   // the byte after it
    GcXmlSpan    name;
    GcXmlSpan    attributes;
};

static bool XmlIsSpace (char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// Names end at white space, at the tag's end and at a zero byte, which no
// name may hold (callers compare names as terminated texts).
static bool XmlIsNameChar (char ch) {
    return ch && !XmlIsSpace(ch) && ch != '/' && ch != '>' && ch != '=' && ch != '<';
}

static const char * XmlSkipPast (const char * at, const char * end, const char * pattern, unsigned patternBytes) {
    for (; at + patternBytes <= end; ++at) {
        if (!MemCmp(at, pattern, patternBytes))
            return at + patternBytes;
    }
    return nullptr;
}

static bool XmlStartsWith (const char * at, const char * end, const char * prefix) {
    unsigned bytes = StrLenA(prefix);
    return (size_t)(end - at) >= bytes && !MemCmp(at, prefix, bytes);
}

static XmlToken XmlNext (const char * at, const char * end) {
    XmlToken token = {};
    token.start    = at;
    token.type     = XML_TOKEN_END;
    if (at >= end)
        return token;
    if (*at != '<') {
        while (at < end && *at != '<')
            ++at;
        token.type = XML_TOKEN_TEXT;
        token.next = at;
        return token;
    }

    const char * found = nullptr;
    if (XmlStartsWith(at, end, "<!--"))
        found = XmlSkipPast(at + 4, end, "-->", 3);
    else if (XmlStartsWith(at, end, "<?"))
        found = XmlSkipPast(at + 2, end, "?>", 2);
    else if (XmlStartsWith(at, end, "<!"))
        found = XmlSkipPast(at + 2, end, ">", 1);
    if (at + 1 < end && (at[1] == '!' || at[1] == '?')) {
        if (found) {
            token.type = XML_TOKEN_OTHER;
            token.next = found;
        }
        return token;
    }

    const char * p = at + 1;
    bool closing   = p < end && *p == '/';
    if (closing)
        ++p;
    const char * name = p;
    while (p < end && XmlIsNameChar(*p))
        ++p;
    if (p == name)
        return token;
    token.name = { name, (unsigned)(p - name) };

    // The attributes run to the tag's '>', past any quoted value holding one.
    const char * attributes = p;
    char         quote      = 0;
    while (p < end && (quote || *p != '>')) {
        if (quote && *p == quote)
            quote = 0;
        else if (!quote && (*p == '"' || *p == '\''))
            quote = *p;
        ++p;
    }
    if (p >= end)
        return token;
    const char * tagEnd = p;
    bool         empty  = !closing && tagEnd > attributes && tagEnd[-1] == '/';
    token.attributes    = { attributes, (unsigned)(tagEnd - attributes - (empty ? 1 : 0)) };
    token.type          = closing ? XML_TOKEN_CLOSE : empty ? XML_TOKEN_EMPTY : XML_TOKEN_OPEN;
    token.next          = tagEnd + 1;
    return token;
}

// Fills the element whose opening token is given; its content runs to the
// closing tag that brings the depth back to where it began.
static bool XmlComplete (const XmlToken & open, const char * end, GcXmlElement * element, const char ** after) {
    element->name       = open.name;
    element->attributes = open.attributes;
    element->content    = { open.next, 0 };
    if (open.type == XML_TOKEN_EMPTY) {
        *after = open.next;
        return true;
    }
    unsigned depth = 1;
    for (const char * at = open.next;;) {
        XmlToken token = XmlNext(at, end);
        if (token.type == XML_TOKEN_END)
            return false;
        if (token.type == XML_TOKEN_OPEN)
            ++depth;
        else if (token.type == XML_TOKEN_CLOSE && --depth == 0) {
            element->content.bytes = (unsigned)(token.start - open.next);
            *after                 = token.next;
            return true;
        }
        at = token.next;
    }
}

bool GcXmlNameIs (const GcXmlSpan & span, const char * name) {
    return span.bytes == StrLenA(name) && !StrCmpIA(span.text, name, span.bytes);
}

bool GcXmlRoot (const char * data, unsigned bytes, GcXmlElement * root) {
    if (!data)
        return false;
    const char * end = data + bytes;
    for (const char * at = data;;) {
        XmlToken token = XmlNext(at, end);
        switch (token.type) {
            case XML_TOKEN_TEXT:
            case XML_TOKEN_OTHER:
                at = token.next;
                continue;
            case XML_TOKEN_OPEN:
            case XML_TOKEN_EMPTY: {
                const char * after;
                return XmlComplete(token, end, root, &after);
            }
            default:
                return false;
        }
    }
}

bool GcXmlFind (const GcXmlSpan & span, const char * name, GcXmlElement * element, const char ** cursor) {
    const char * end = span.text + span.bytes;
    const char * at  = cursor && *cursor ? *cursor : span.text;
    while (at < end) {
        XmlToken token = XmlNext(at, end);
        if (token.type == XML_TOKEN_END)
            return false;
        if ((token.type == XML_TOKEN_OPEN || token.type == XML_TOKEN_EMPTY) && GcXmlNameIs(token.name, name)) {
            const char * after;
            if (!XmlComplete(token, end, element, &after))
                return false;
            if (cursor)
                *cursor = after;
            return true;
        }
        at = token.next;
    }
    return false;
}

bool GcXmlAttribute (const GcXmlElement & element, const char * name, GcXmlSpan * value) {
    const char * at  = element.attributes.text;
    const char * end = at + element.attributes.bytes;
    unsigned     nameBytes = StrLenA(name);
    while (at < end) {
        while (at < end && XmlIsSpace(*at))
            ++at;
        const char * start = at;
        while (at < end && XmlIsNameChar(*at))
            ++at;
        GcXmlSpan found = { start, (unsigned)(at - start) };
        while (at < end && XmlIsSpace(*at))
            ++at;
        GcXmlSpan text = { at, 0 };
        if (at < end && *at == '=') {
            ++at;
            while (at < end && XmlIsSpace(*at))
                ++at;
            if (at < end && (*at == '"' || *at == '\'')) {
                char         quote = *at++;
                const char * begin = at;
                while (at < end && *at != quote)
                    ++at;
                if (at >= end)
                    return false;
                text = { begin, (unsigned)(at - begin) };
                ++at;
            }
            else {
                const char * begin = at;
                while (at < end && !XmlIsSpace(*at))
                    ++at;
                text = { begin, (unsigned)(at - begin) };
            }
        }
        else if (found.bytes == 0) {
            // Neither a name nor a value: a stray character; step over it.
            ++at;
            continue;
        }
        if (found.bytes == nameBytes && !MemCmp(found.text, name, nameBytes)) {
            *value = text;
            return true;
        }
    }
    return false;
}
