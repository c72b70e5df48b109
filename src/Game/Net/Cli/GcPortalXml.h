// GcPortalXml: the bounded scanner of the web portal's small XML replies.
#pragma once

#include "Base/Rtl/Types.h"

// A span of the reply; never terminated, never outside the reply's bytes.
struct GcXmlSpan {
    const char * text;
    unsigned     bytes;
};

// One element: its name, its attribute text and its content (what lies
// between the opening and the matching closing tag; empty when self-closing).
struct GcXmlElement {
    GcXmlSpan name;
    GcXmlSpan attributes;
    GcXmlSpan content;
};

// The document's first element, skipping declarations, comments and white
// space before it. False when there is none or it is not closed.
bool GcXmlRoot (const char * data, unsigned bytes, GcXmlElement * root);

// The next element named `name` (compared without case) inside the span,
// at any depth, starting at *cursor (null: the span's start); *cursor moves
// past it so that repeated calls walk every match. False when none is left.
bool GcXmlFind (const GcXmlSpan & span, const char * name, GcXmlElement * element, const char ** cursor = nullptr);

// The value of the attribute, written name=value or name="value"; false
// when the element has none of that name.
bool GcXmlAttribute (const GcXmlElement & element, const char * name, GcXmlSpan * value);

// True when the span's name equals `name` without case.
bool GcXmlNameIs (const GcXmlSpan & span, const char * name);
