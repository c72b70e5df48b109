// CtlMarkupFuzz: the markup walker over untrusted text: every run it offers lies inside the walk's bounds and
// within the text, every image it places has a positive size, the out rectangle stays finite, and the walk ends.
#include "FuzzUtil.h"
#include "../Engine/Controls/CtlMarkupWriter.h"

#include "Engine/Controls/CtlMarkupInt.h"

#include <math.h>
#include <vector>

namespace {

struct FuzzWalk {
    const wchar_t * text;
    unsigned        length;
    float           charWidth;
    float           width, height;
    unsigned        snippets;
};

void Snippet (void * user, CtlTextMl::Snippet * s) {
    FuzzWalk * walk = (FuzzWalk *)user;
    FUZZ_CHECK(s->text >= walk->text && s->text + s->count <= walk->text + walk->length);
    FUZZ_CHECK(s->count > 0);
    FUZZ_CHECK(s->x >= s->left - 0.001f && s->y <= walk->height && s->y - s->lineHeight >= 0);
    FUZZ_CHECK(isfinite(s->x) && isfinite(s->left) && isfinite(s->right) && s->lineHeight > 0);
    FUZZ_CHECK(++walk->snippets <= 4 * walk->length + 16);
    float    room = s->right - s->x;
    unsigned fit  = 0;
    while (fit < s->count && (fit + 1) * walk->charWidth <= room && s->text[fit] != L'\n')
        ++fit;
    if (fit < s->count && s->text[fit] == L'\n')
        ++fit;
    s->fit  = fit;
    s->penX = s->x + fit * walk->charWidth;
}

void Image (void * user, const CtlTextMl::ImagePlace & place) {
    FUZZ_CHECK(place.x1 > place.x0 && place.y1 > place.y0);
    FUZZ_CHECK(isfinite(place.x0) && isfinite(place.x1) && isfinite(place.y0) && isfinite(place.y1));
    if (!place.bullet)
        FUZZ_CHECK(place.artSize[0] > 0 && place.artSize[1] > 0 && place.viewSize[0] > 0 && place.viewSize[1] > 0);
}

float Height (void *, i32 style) {
    return (float)(8 + (style & 7) * 2);
}

i32 Find (void *, const wchar_t * name) {
    return name[0] == L'H' ? 2 : -1;
}

bool Exists (void *, u32 fileId) {
    return fileId == 1337;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < CTL_MARKUP_FUZZ_HEADER || size > (1u << 14))
        return 0;
    std::vector<wchar_t> text;
    for (size_t at = CTL_MARKUP_FUZZ_HEADER; at + 1 < size; at += 2)
        text.push_back((wchar_t)(data[at] | (data[at + 1] << 8)));
    text.push_back(0);

    FuzzWalk walk  = { text.data(), (unsigned)text.size() - 1, (float)(1 + (data[3] & 7)), (float)data[0] * 2,
                       (float)data[1] * 4 + 1, 0 };
    CtlTextMl::Host host = {};
    host.user            = &walk;
    host.baseFontHeight  = 10;
    host.pixelSize       = 1;
    host.imageCount      = data[2] & 3;
    host.bullet          = { { 16, 16 }, { 0, 0 }, { 16, 16 }, { 1, -1 } };
    host.fontHeight      = Height;
    host.findStyle       = Find;
    host.fileExists      = Exists;
    host.snippet         = Snippet;
    host.image           = Image;

    CtlTextMl::SnippetState initial = {};
    initial.textStyle               = -1;
    CtlTextMl::Rect bounds          = { 0, 0, walk.width, walk.height };
    CtlTextMl::Rect out             = { walk.width, walk.height, 0, 0 };
    CtlTextMl::Markup(initial, host, bounds, &out, text.data());
    FUZZ_CHECK(isfinite(out.x0) && isfinite(out.x1) && isfinite(out.y0) && isfinite(out.y1));
    return 0;
}
