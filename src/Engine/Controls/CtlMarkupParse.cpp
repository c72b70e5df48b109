// CtlMarkupParse: the markup walker: tags with their parameters, the tag stack folded into the style of each run
// of text, line breaks, indentation, list bullets and images that text flows beside. Every fault of a downloaded
// text is logged and walked past; none is asserted on.
#include "Engine/Controls/CtlMarkupInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Token.h"

#include <math.h>
#include <string.h>

namespace CtlTextMl {

// Longer tag names are no tag of the table.
#define TAG_NAME_CHARS      16
#define COLOR_NAME_CHARS    80
#define CONTEXT_CHARS       256
// Coordinates beyond this many frame units are no layout anyone means; they saturate.
#define COORD_LIMIT         1000000.0f
// Each open tag is folded again on every change; a text that opens more only logs.
#define TAG_STACK_MAX       256

//============================================================================
// Tables
//============================================================================
static const Token s_tagTokens[] = {
    { L"<br", TAG_BR },
    { L"<brx", TAG_BRX },
    { L"<img", TAG_IMG },
    { L"<p", TAG_P },
    { L"<quote", TAG_QUOTE },
    { L"<a", (int)(CTLTEXTML_TAG_PAIRED | TAG_A) },
    { L"</a", (int)(CTLTEXTML_TAG_CLOSING | TAG_A) },
    { L"<b", (int)(CTLTEXTML_TAG_PAIRED | TAG_B) },
    { L"</b", (int)(CTLTEXTML_TAG_CLOSING | TAG_B) },
    { L"<c", (int)(CTLTEXTML_TAG_PAIRED | TAG_C) },
    { L"</c", (int)(CTLTEXTML_TAG_CLOSING | TAG_C) },
    { L"<font", (int)(CTLTEXTML_TAG_PAIRED | TAG_FONT) },
    { L"</font", (int)(CTLTEXTML_TAG_CLOSING | TAG_FONT) },
    { L"<indent", (int)(CTLTEXTML_TAG_PAIRED | TAG_INDENT) },
    { L"</indent", (int)(CTLTEXTML_TAG_CLOSING | TAG_INDENT) },
    { L"<li", (int)(CTLTEXTML_TAG_PAIRED | TAG_LI) },
    { L"</li", (int)(CTLTEXTML_TAG_CLOSING | TAG_LI) },
    { L"<u", (int)(CTLTEXTML_TAG_PAIRED | TAG_U) },
    { L"</u", (int)(CTLTEXTML_TAG_CLOSING | TAG_U) },
    { L"<s", (int)(CTLTEXTML_TAG_PAIRED | TAG_S) },
    { L"</s", (int)(CTLTEXTML_TAG_CLOSING | TAG_S) },
};

static const Token s_paramTokens[TAG_PARAMS] = {
    { L"halign=", PARAM_HALIGN },
    { L"artSize=", PARAM_ART_SIZE },
    { L"consumeV=", PARAM_CONSUME_V },
    { L"fileId=", PARAM_FILE_ID },
    { L"color=", PARAM_COLOR },
    { L"size=", PARAM_SIZE },
    { L"hoverColor=", PARAM_HOVER_COLOR },
    { L"textFlow=", PARAM_TEXT_FLOW },
    { L"viewPos=", PARAM_VIEW_POS },
    { L"viewSize=", PARAM_VIEW_SIZE },
    { L"=", PARAM_VALUE },
    { L"text=", PARAM_TEXT },
};

static const Token s_alignTokens[] = {
    { L"center", ALIGN_CENTER },
    { L"left", ALIGN_LEFT },
    { L"right", ALIGN_RIGHT },
};

static const Token s_colorTokens[] = {
    { L"CinName", (int)0xFFFFD373u },       { L"ItemBonus", (int)0xFFA0F5F8u },
    { L"ItemCommon", (int)0xFFFFFFFFu },    { L"ItemAssign", (int)0xFF6CC16Du },
    { L"ItemEnhance", (int)0xFFA0F5F8u },   { L"ItemCustom", (int)0xFFA0A0A0u },
    { L"ItemUncommon", (int)0xFFB38AECu },  { L"ItemRestrict", (int)0xFFF67D4Du },
    { L"ItemRare", (int)0xFFFFD24Fu },      { L"ItemSell", (int)0xFFFFFF00u },
    { L"ItemUnique", (int)0xFF00FF00u },    { L"Label", (int)0xFFFFEAB8u },
    { L"ItemUniquePvp", (int)0xFFED1C24u }, { L"Quest", (int)0xFF00FF00u },
    { L"ItemDull", (int)0xFFA0A0A0u },      { L"SkillDull", (int)0xFFA0A0A0u },
    { L"ItemBasic", (int)0xFFFFFFFFu },     { L"Warning", (int)0xFFED0002u },
};

static TokenTable s_tags;
static TokenTable s_params;
static TokenTable s_aligns;
static TokenTable s_colors;

static void BuildTables () {
    static bool s_built;
    if (s_built)
        return;
    s_built = true;
    TokenTableBuild(&s_tags, sizeof(s_tagTokens) / sizeof(s_tagTokens[0]), s_tagTokens);
    TokenTableBuild(&s_params, TAG_PARAMS, s_paramTokens);
    TokenTableBuild(&s_aligns, sizeof(s_alignTokens) / sizeof(s_alignTokens[0]), s_alignTokens);
    TokenTableBuild(&s_colors, sizeof(s_colorTokens) / sizeof(s_colorTokens[0]), s_colorTokens);
}

//============================================================================
// Characters
//============================================================================
static bool IsBlank (wchar_t ch) {
    return ch == L' ' || (ch >= 0x09 && ch <= 0x0D);
}

static bool IsDigit (wchar_t ch) {
    return ch >= L'0' && ch <= L'9';
}

static int HexValue (wchar_t ch) {
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

static bool EndsWord (wchar_t ch) {
    return !ch || ch == L'>' || IsBlank(ch);
}

static void SkipBlanks (const wchar_t ** cursor) {
    while (IsBlank(**cursor))
        ++*cursor;
}

static void SkipWord (const wchar_t ** cursor) {
    while (!EndsWord(**cursor))
        ++*cursor;
}

// A word up to a blank or ">" into the buffer; false when empty or too long (the cursor then still passes it).
static bool ReadWord (const wchar_t ** cursor, wchar_t * buffer, unsigned chars) {
    const wchar_t * start = *cursor;
    SkipWord(cursor);
    unsigned length = (unsigned)(*cursor - start);
    if (!length || length >= chars)
        return false;
    memcpy(buffer, start, length * sizeof(wchar_t));
    buffer[length] = 0;
    return true;
}

//============================================================================
// Parameters
//============================================================================
bool ConvertParamUnsigned (const wchar_t ** cursor, u32 * value, const Host & host, const wchar_t * context) {
    BuildTables();
    const wchar_t * c = *cursor;
    if (*c == L'#') {
        u32 rgb = 0;
        for (unsigned i = 1; i <= 6; ++i) {
            int digit = HexValue(c[i]);
            if (digit < 0) {
                LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in "
                          L"some text that should be a set of six hex digits. Both upper and lower case letters are "
                          L"accepted. Example of a correct number: \"#32F00d\". Context: \"%s\".", context);
                return false;
            }
            rgb = (rgb << 4) | (u32)digit;
        }
        *value  = 0xFF000000u | rgb;
        *cursor = c + 7;
        return true;
    }
    if (*c == L'@' || *c == L'$') {
        wchar_t name[COLOR_NAME_CHARS + 1];
        ++c;
        bool read = ReadWord(&c, name, COLOR_NAME_CHARS + 1);
        if (!read)
            return false;
        int found = -1;
        if (**cursor == L'@') {
            if (!TokenTableFindExact(s_colors, name, &found))
                return false;
        }
        else {
            found = host.findStyle ? host.findStyle(host.user, name) : -1;
            if (found < 0)
                return false;
        }
        *value  = (u32)found;
        *cursor = c;
        return true;
    }
    if (c[0] == L'0' && (c[1] == L'x' || c[1] == L'X')) {
        c += 2;
        u32      result = 0;
        unsigned digits = 0;
        for (int digit; digits < 8 && (digit = HexValue(*c)) >= 0; ++c, ++digits)
            result = (result << 4) | (u32)digit;
        if (!digits)
            return false;
        *value  = result;
        *cursor = c;
        return true;
    }
    if (!IsDigit(*c))
        return false;
    // Saturates: a text's number never wraps into a small one.
    u32 result = 0;
    for (; IsDigit(*c); ++c) {
        u32 digit = (u32)(*c - L'0');
        result    = result > (0xFFFFFFFFu - digit) / 10 ? 0xFFFFFFFFu : result * 10 + digit;
    }
    if ((*c == L',' || *c == L'.') && IsDigit(c[1])) {
        LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found "
                  L"inside of text for an unsigned integer. If this is because of a numerical substitution being "
                  L"made during text decoding, please use \"[nosep]\" to remove these digit serperators. "
                  L"Context: \"%s\".", context);
    }
    *value  = result;
    *cursor = c;
    return true;
}

// A signed decimal number with an optional fraction, saturated.
static bool ReadFloat (const wchar_t ** cursor, float * value) {
    const wchar_t * c        = *cursor;
    bool            negative = false;
    if (*c == L'-' || *c == L'+')
        negative = *c++ == L'-';
    double   result = 0;
    unsigned digits = 0;
    for (; IsDigit(*c); ++c, ++digits)
        result = result < COORD_LIMIT ? result * 10 + (*c - L'0') : result;
    if (*c == L'.') {
        double scale = 0.1;
        for (++c; IsDigit(*c); ++c, ++digits, scale *= 0.1)
            result += (*c - L'0') * scale;
    }
    if (!digits)
        return false;
    if (result > COORD_LIMIT)
        result = COORD_LIMIT;
    *value  = (float)(negative ? -result : result);
    *cursor = c;
    return true;
}

bool ConvertParamCoordinateFloat (const wchar_t ** cursor, u32 count, float * values, const wchar_t * context) {
    for (u32 i = 0; i < count; ++i)
        values[i] = 0;
    const wchar_t * c = *cursor;
    if (*c != L'(') {
        LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left "
                  L"parenthesis. Example: \"(200, 100)\" Context: \"%s\".", context);
        return false;
    }
    ++c;
    for (u32 i = 0; i < count; ++i) {
        SkipBlanks(&c);
        if (!ReadFloat(&c, &values[i])) {
            LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but "
                      L"only %u dimension(s) could be parsed out. Context: \"%s\".", count, i, context);
            for (u32 j = 0; j < count; ++j)
                values[j] = 0;
            return false;
        }
        SkipBlanks(&c);
        if (i + 1 == count)
            break;
        if (*c != L',') {
            if (*c == L')')
                LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, "
                          L"but only %u dimension(s) could be parsed out. Context: \"%s\".", count, i + 1, context);
            else
                LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was "
                          L"expected, but could not be found. Context: \"%s\".", context);
            for (u32 j = 0; j < count; ++j)
                values[j] = 0;
            return false;
        }
        ++c;
    }
    if (*c != L')') {
        LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but the "
                  L"coordinate's end was not found after %u dimensions were parsed out. Context: \"%s\".", count,
                  count, context);
        for (u32 j = 0; j < count; ++j)
            values[j] = 0;
        return false;
    }
    *cursor = c + 1;
    return true;
}

static bool ConvertParamText (const wchar_t ** cursor, wchar_t * text) {
    const wchar_t * c = *cursor;
    unsigned        n = 0;
    for (; *c && *c != L'>'; ++c) {
        if (n + 1 >= TAG_TEXT_CHARS)
            return false;
        text[n++] = *c;
    }
    text[n] = 0;
    *cursor = c;
    return true;
}

void ConvertParamSeries (const wchar_t ** cursor, Params * params, const Host & host, const wchar_t * context) {
    BuildTables();
    const wchar_t * c = *cursor;
    for (;;) {
        SkipBlanks(&c);
        if (!*c || *c == L'>')
            break;
        int index;
        if (!TokenTableFind(s_params, &c, &index)) {
            LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. "
                      L"Context: \"%s\".", context);
            SkipWord(&c);
            continue;
        }
        // Parsed aside, so that a repeated parameter changes nothing.
        Params scratch = {};
        bool   valid = false;
        switch (index) {
            case PARAM_HALIGN: {
                wchar_t name[16];
                int     align = 0;
                valid = ReadWord(&c, name, 16) && TokenTableFindExact(s_aligns, name, &align);
                scratch.halign = (u32)align;
                if (!valid) {
                    LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamSeries() ERROR: Unknown alignment name detected. "
                              L"Context: \"%s\".", context);
                    SkipWord(&c);
                    continue;
                }
                break;
            }
            case PARAM_ART_SIZE:
            case PARAM_SIZE:
            case PARAM_VIEW_POS:
            case PARAM_VIEW_SIZE: {
                float * values = index == PARAM_ART_SIZE ? scratch.artSize
                               : index == PARAM_SIZE     ? scratch.size
                               : index == PARAM_VIEW_POS ? scratch.viewPos
                                                         : scratch.viewSize;
                valid = ConvertParamCoordinateFloat(&c, 2, values, context);
                if (!valid)
                    LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format "
                              L"detected. Context: \"%s\".", context);
                break;
            }
            case PARAM_COLOR:
            case PARAM_HOVER_COLOR: {
                u32 * value = index == PARAM_COLOR ? &scratch.color : &scratch.hoverColor;
                valid = ConvertParamUnsigned(&c, value, host, context);
                if (!valid)
                    LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamSeries() ERROR: Invalid color detected. "
                              L"Context: \"%s\".", context);
                break;
            }
            case PARAM_TEXT:
                valid = ConvertParamText(&c, scratch.text);
                if (!valid) {
                    LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamSeries() ERROR: Invalid text param. "
                              L"Context: \"%s\".", context);
                    // The text may hold blanks: it is skipped whole.
                    while (*c && *c != L'>')
                        ++c;
                    continue;
                }
                break;
            default: {
                u32 * value = index == PARAM_CONSUME_V ? &scratch.consumeV
                            : index == PARAM_FILE_ID   ? &scratch.fileId
                            : index == PARAM_TEXT_FLOW ? &scratch.textFlow
                                                       : &scratch.value;
                valid = ConvertParamUnsigned(&c, value, host, context);
                if (!valid)
                    LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer "
                              L"detected. Context: \"%s\".", context);
                break;
            }
        }
        if (!valid) {
            SkipWord(&c);
            continue;
        }
        u32 bit = 1u << index;
        if (params->mask & bit) {
            LogPrintW(LOG_ERROR, L"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and "
                      L"ignored. Full Context: \"%s\".", context);
            continue;
        }
        params->mask |= bit;
        switch (index) {
            case PARAM_HALIGN:      params->halign = scratch.halign; break;
            case PARAM_ART_SIZE:    memcpy(params->artSize, scratch.artSize, sizeof(params->artSize)); break;
            case PARAM_CONSUME_V:   params->consumeV = scratch.consumeV; break;
            case PARAM_FILE_ID:     params->fileId = scratch.fileId; break;
            case PARAM_COLOR:       params->color = scratch.color; break;
            case PARAM_SIZE:        memcpy(params->size, scratch.size, sizeof(params->size)); break;
            case PARAM_HOVER_COLOR: params->hoverColor = scratch.hoverColor; break;
            case PARAM_TEXT_FLOW:   params->textFlow = scratch.textFlow; break;
            case PARAM_VIEW_POS:    memcpy(params->viewPos, scratch.viewPos, sizeof(params->viewPos)); break;
            case PARAM_VIEW_SIZE:   memcpy(params->viewSize, scratch.viewSize, sizeof(params->viewSize)); break;
            case PARAM_VALUE:       params->value = scratch.value; break;
            case PARAM_TEXT:        memcpy(params->text, scratch.text, sizeof(params->text)); break;
        }
    }
    *cursor = c;
}

//============================================================================
// State
//============================================================================
u32 BrightenColor (u32 argb) {
    u32 out = argb & 0xFF000000u;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        u32 channel = ((argb >> shift) & 0xFF) + 30;
        out |= (channel > 255 ? 255 : channel) << shift;
    }
    return out;
}

void FoldState (const SnippetState & initial, u32 count, const u32 * kinds, const Params * params,
                SnippetState * state) {
    *state = initial;
    for (u32 i = 0; i < count; ++i) {
        const Params & p   = params[i];
        bool           has = (p.mask & (1u << PARAM_VALUE)) != 0;
        switch (kinds[i]) {
            case TAG_A:
                state->inAnchor      = 1;
                state->anchorId      = has ? p.value : 0;
                state->anchorText[0] = 0;
                if (p.mask & (1u << PARAM_COLOR)) {
                    state->linkColor      = p.color;
                    state->linkHoverColor = BrightenColor(p.color);
                }
                if (p.mask & (1u << PARAM_HOVER_COLOR))
                    state->linkHoverColor = p.hoverColor;
                if (p.mask & (1u << PARAM_TEXT))
                    memcpy(state->anchorText, p.text, sizeof(state->anchorText));
                break;
            case TAG_B:      state->attributes |= 0x1; break;
            case TAG_C:      state->textColor = has ? p.value : 0xFFFFFFFFu; break;
            case TAG_FONT:   state->textStyle = has ? (i32)p.value : -1; break;
            case TAG_INDENT: state->level += 1; break;
            case TAG_LI:     state->level += 1; break;
            case TAG_U:      state->attributes |= 0x100; break;
            case TAG_S:      state->attributes |= 0x80; break;
        }
    }
}

//============================================================================
// The walk
//============================================================================
namespace {

struct Float {
    u32  mode;
    bool left;
    Rect rect;
};

struct Walk {
    const Host *   host;
    Rect           bounds;
    Rect *         out;
    SnippetState   initial;
    SnippetState   state;
    TArray<u32>    kinds;
    TArray<Params> params;
    TArray<Float>  floats;
    float          y;           // the current line's top
    float          x;
    float          lineMax;     // the tallest run on the current line
    bool           written;
    float          stickyLeft, stickyRight;
    wchar_t        context[CONTEXT_CHARS];
};

}   // namespace

static float LineHeight (const Walk & w) {
    float height = w.host->baseFontHeight;
    if (w.state.textStyle != -1 && w.host->fontHeight) {
        float styled = w.host->fontHeight(w.host->user, w.state.textStyle);
        if (styled > 0 && styled < COORD_LIMIT)
            height = styled;
    }
    return height > 0 && height < COORD_LIMIT ? height : 1.0f;
}

static float LeftBound (const Walk & w) {
    float left = w.stickyLeft;
    for (const Float & f : w.floats)
        if (f.left && f.rect.x1 > left)
            left = f.rect.x1;
    return left + 3.0f * w.host->baseFontHeight * (float)(w.state.level < 1000 ? w.state.level : 1000);
}

static float RightBound (const Walk & w) {
    float right = w.stickyRight;
    for (const Float & f : w.floats)
        if (!f.left && f.rect.x0 < right)
            right = f.rect.x0;
    return right;
}

static void Grow (Walk * w, const Rect & r) {
    if (!w->out)
        return;
    w->out->x0 = r.x0 < w->out->x0 ? r.x0 : w->out->x0;
    w->out->y0 = r.y0 < w->out->y0 ? r.y0 : w->out->y0;
    w->out->x1 = r.x1 > w->out->x1 ? r.x1 : w->out->x1;
    w->out->y1 = r.y1 > w->out->y1 ? r.y1 : w->out->y1;
}

// A fresh line whose top is y: the floats it has passed go, those that narrowed with flow mode 0 leaving their
// edge behind.
static void StartLine (Walk * w, float y) {
    w->y = y;
    for (unsigned i = w->floats.Count(); i-- > 0;) {
        const Float & f = w->floats[i];
        if (f.rect.y0 < w->y)
            continue;
        if (f.mode == 0) {
            if (f.left && f.rect.x1 > w->stickyLeft)
                w->stickyLeft = f.rect.x1;
            if (!f.left && f.rect.x0 < w->stickyRight)
                w->stickyRight = f.rect.x0;
        }
        w->floats.DeleteOrdered(i);
    }
    w->x       = LeftBound(*w);
    w->written = false;
    w->lineMax = LineHeight(*w);
}

static void NewLine (Walk * w, float advance) {
    StartLine(w, w->y - advance);
}

static float LineAdvance (const Walk & w) {
    return (w.lineMax > LineHeight(w) ? w.lineMax : LineHeight(w)) + 2.0f;
}

// False when the walk ends.
static bool Run (Walk * w, const wchar_t * text, u32 count) {
    while (count) {
        float height = LineHeight(*w);
        if (w->y - height < w->bounds.y0)
            return false;
        // An indentation gained inside a line moves the pen to it.
        float left = LeftBound(*w);
        if (w->x < left)
            w->x = left;
        Snippet s = { text, count, &w->state, w->x, w->y, left, RightBound(*w), height, 0, w->x };
        w->host->snippet(w->host->user, &s);
        ASSERT_TEXT(s.fit <= count, "outputSnippetCharCount <= idealSnippetCharCount");
        if (!s.fit) {
            if (w->written) {
                NewLine(w, LineAdvance(*w));
                continue;
            }
            if (!w->floats.Count())
                return false;
            // Images leave no room beside them: continue below the first to end.
            float below = w->floats[0].rect.y0;
            for (const Float & f : w->floats)
                below = f.rect.y0 > below ? f.rect.y0 : below;
            StartLine(w, below);
            continue;
        }
        Grow(w, Rect { w->x, w->y - height, s.penX > w->x ? s.penX : w->x, w->y });
        if (height > w->lineMax)
            w->lineMax = height;
        w->written   = true;
        w->x         = s.penX;
        bool newline = text[s.fit - 1] == L'\n';
        text += s.fit;
        count -= s.fit;
        if (count || newline)
            NewLine(w, LineAdvance(*w));
    }
    return true;
}

static void Refold (Walk * w) {
    u32 level = w->state.level;
    FoldState(w->initial, w->kinds.Count(), w->kinds.Data(), w->params.Data(), &w->state);
    if (w->state.level != level && !w->written)
        w->x = LeftBound(*w);
}

static void PlaceImage (Walk * w, ImagePlace * place) {
    place->state = &w->state;
    Grow(w, Rect { place->x0, place->y0, place->x1, place->y1 });
    if (w->host->image)
        w->host->image(w->host->user, *place);
}

static void MarkupTagImage (Walk * w, const Params & p) {
    const wchar_t * context  = w->context;
    bool            hasIndex = (p.mask & (1u << PARAM_VALUE)) != 0;
    bool            hasFile  = (p.mask & (1u << PARAM_FILE_ID)) != 0;
    ImagePlace      place    = {};
    if (hasIndex && hasFile)
        LogPrintW(LOG_ERROR, L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify both an image "
                  L"index and a file ID. Only one will be used. Context: \"%s\".", context);
    if (hasIndex) {
        u32 count = w->host->imageCount;
        if (p.value >= count) {
            LogPrintW(LOG_ERROR, L"CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is %u, but "
                      L"only %u image filenames have been specified (max image index = %u). Context: \"%s\".",
                      p.value, count, count ? count - 1 : 0, context);
            return;
        }
        place.index = p.value;
    }
    else if (hasFile) {
        if (!w->host->fileExists || !w->host->fileExists(w->host->user, p.fileId)) {
            LogPrintW(LOG_ERROR, L"CtlTextMl::MarkupTagImage() ERROR: The image file specified using file ID %u does "
                      L"not exist in this client's archive. Context: \"%s\".", p.fileId, context);
            return;
        }
        place.index    = p.fileId;
        place.fromFile = true;
    }
    else {
        LogPrintW(LOG_ERROR, L"CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image tag "
                  L"must be specified. Examples: \"img=3\" or \"img fileId=1337\". Context: \"%s\".", context);
        return;
    }
    if (!(p.mask & (1u << PARAM_SIZE))) {
        LogPrintW(LOG_ERROR, L"CtlTextMl::MarkupTagImage() ERROR: The placement size of an image tag must be "
                  L"specified. Example: \"size=(32,32)\" Context: \"%s\".", context);
        return;
    }
    bool hasArt = (p.mask & (1u << PARAM_ART_SIZE)) != 0;
    if ((p.mask & (1u << PARAM_VIEW_SIZE)) && !hasArt)
        LogPrintW(LOG_ERROR, L"CtlTextMl::MarkupTagImage() WARNING: It does not make sense to specify a view size "
                  L"without also specifying the artwork size. Context: \"%s\".", context);
    const float * art  = hasArt ? p.artSize : p.size;
    const float * view = (p.mask & (1u << PARAM_VIEW_SIZE)) ? p.viewSize : art;
    if (!(p.size[0] > 0 && p.size[1] > 0 && art[0] > 0 && art[1] > 0 && view[0] > 0 && view[1] > 0)) {
        LogPrintW(LOG_ERROR, L"CtlTextMl::MarkupTagImage() ERROR: All size parameters must have dimensions greater "
                  L"than zero. Context: \"%s\".", context);
        return;
    }
    for (unsigned i = 0; i < 2; ++i) {
        place.artSize[i]  = art[i];
        place.viewSize[i] = view[i];
        place.viewPos[i]  = (p.mask & (1u << PARAM_VIEW_POS)) ? p.viewPos[i] : 0.0f;
    }
    u32 align = (p.mask & (1u << PARAM_HALIGN)) ? p.halign : (u32)ALIGN_LEFT;
    if (w->written)
        NewLine(w, LineAdvance(*w));
    float width = p.size[0], height = p.size[1];
    float left = LeftBound(*w), right = RightBound(*w);
    place.y1 = w->y;
    place.y0 = w->y - height;
    if (align == ALIGN_CENTER) {
        place.x0 = (left + right) * 0.5f - width * 0.5f;
        place.x1 = place.x0 + width;
        PlaceImage(w, &place);
        StartLine(w, place.y0);
        return;
    }
    if (align == ALIGN_RIGHT) {
        place.x1 = right;
        place.x0 = right - width;
    }
    else {
        place.x0 = left;
        place.x1 = left + width;
    }
    PlaceImage(w, &place);
    u32   mode = (p.mask & (1u << PARAM_TEXT_FLOW)) ? p.textFlow : 1;
    Float f    = { mode, align != ALIGN_RIGHT, Rect { place.x0, place.y0, place.x1, place.y1 } };
    w->floats.Add(f);
    if ((p.mask & (1u << PARAM_CONSUME_V)) && p.consumeV)
        StartLine(w, place.y0);
    else
        w->x = LeftBound(*w);
}

static void PlaceBullet (Walk * w, const Params & p) {
    const Bullet & b = w->host->bullet;
    if (!(b.artSize[0] > 0 && b.artSize[1] > 0))
        return;
    ImagePlace place = {};
    place.bullet     = true;
    bool sized       = (p.mask & (1u << PARAM_SIZE)) && p.size[0] > 0 && p.size[1] > 0;
    float width      = sized ? p.size[0] : b.viewSize[0];
    float height     = sized ? p.size[1] : b.viewSize[1];
    for (unsigned i = 0; i < 2; ++i) {
        place.artSize[i]  = b.artSize[i];
        place.viewPos[i]  = b.viewPos[i];
        place.viewSize[i] = b.viewSize[i];
    }
    place.x1 = LeftBound(*w) - w->host->baseFontHeight * 0.5f + b.offset[0];
    place.x0 = place.x1 - width;
    place.y1 = w->y + b.offset[1];
    place.y0 = place.y1 - height;
    PlaceImage(w, &place);
}

// The tag's text up to and with its first ">", for the logs.
static void TakeContext (Walk * w, const wchar_t * tag) {
    unsigned n = 0;
    for (; tag[n] && n + 1 < CONTEXT_CHARS; ++n) {
        w->context[n] = tag[n];
        if (tag[n] == L'>') {
            ++n;
            break;
        }
    }
    w->context[n] = 0;
}

bool Markup (const SnippetState & initial, const Host & host, const Rect & bounds, Rect * outRect,
             const wchar_t * text) {
    ASSERT_TEXT(host.snippet, "host.snippet");
    BuildTables();
    if (!text)
        return true;
    Walk w;
    w.host        = &host;
    w.bounds      = bounds;
    w.out         = outRect;
    w.initial     = initial;
    w.state       = initial;
    w.stickyLeft  = bounds.x0;
    w.stickyRight = bounds.x1;
    w.lineMax     = 0;
    w.context[0]  = 0;
    StartLine(&w, bounds.y1);

    const wchar_t * p = text;
    while (*p) {
        if (*p != L'<') {
            const wchar_t * end = p;
            while (*end && *end != L'<')
                ++end;
            if (!Run(&w, p, (u32)(end - p)))
                return false;
            p = end;
            continue;
        }
        TakeContext(&w, p);
        const wchar_t * close = p;
        while (*close && *close != L'>')
            ++close;
        if (!*close) {
            LogPrintW(LOG_ERROR, L"CtlTextMl::Markup() ERROR: A tag is not closed by \">\". Context: \"%s\".",
                      w.context);
            return false;
        }
        const wchar_t * nameEnd = p + 1;
        while (*nameEnd != L'>' && *nameEnd != L'=' && !IsBlank(*nameEnd))
            ++nameEnd;
        wchar_t  name[TAG_NAME_CHARS];
        unsigned length = (unsigned)(nameEnd - p);
        int      code   = -1;
        bool     known  = false;
        if (length < TAG_NAME_CHARS) {
            memcpy(name, p, length * sizeof(wchar_t));
            name[length] = 0;
            known        = TokenTableFindExact(s_tags, name, &code);
        }
        if (!known) {
            LogPrintW(LOG_ERROR, L"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"%s\".",
                      w.context);
            p = close + 1;
            continue;
        }
        Params          params = {};
        const wchar_t * cursor = nameEnd;
        ConvertParamSeries(&cursor, &params, host, w.context);
        ASSERT_TEXT(*cursor == L'>', "L'>' == *text");
        p = cursor + 1;

        u32 kind = (u32)code & CTLTEXTML_TAG_KIND;
        if (((u32)code & CTLTEXTML_TAG_CLOSING) == CTLTEXTML_TAG_CLOSING) {
            for (unsigned i = w.kinds.Count(); i-- > 0;) {
                if (w.kinds[i] != kind)
                    continue;
                w.kinds.DeleteOrdered(i);
                w.params.DeleteOrdered(i);
                Refold(&w);
                break;
            }
            continue;
        }
        if ((u32)code & CTLTEXTML_TAG_PAIRED) {
            if (w.kinds.Count() >= TAG_STACK_MAX) {
                LogPrintW(LOG_ERROR, L"CtlTextMl::Markup() ERROR: Too many open tags; the tag is ignored. "
                          L"Context: \"%s\".", w.context);
                continue;
            }
            if (kind == TAG_LI && w.written)
                NewLine(&w, LineAdvance(w));
            w.kinds.Add(kind);
            w.params.Add(params);
            Refold(&w);
            if (kind == TAG_LI)
                PlaceBullet(&w, params);
            continue;
        }
        switch (kind) {
            case TAG_BR:
                NewLine(&w, LineAdvance(w));
                break;
            case TAG_BRX: {
                float advance = LineAdvance(w) * 1.5f;
                float pixel   = host.pixelSize > 0 ? host.pixelSize : 1.0f;
                NewLine(&w, ceilf(advance / pixel) * pixel);
                break;
            }
            case TAG_P:
                NewLine(&w, LineAdvance(w) * 2.0f);
                break;
            case TAG_QUOTE: {
                u32 count = (u32)StrLen(p);
                if ((params.mask & (1u << PARAM_VALUE)) && params.value < count)
                    count = params.value;
                if (!Run(&w, p, count))
                    return false;
                p += count;
                break;
            }
            case TAG_IMG:
                MarkupTagImage(&w, params);
                break;
        }
    }
    return true;
}

}   // namespace CtlTextMl
