// FrameForm: the process-wide form registry filled from form files and code, and where a form puts its controls.
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"

#include <math.h>
#include <stdlib.h>

// One control of a form. Controls of one form sit together, from the form's first control on.
struct FrameControlDesc {
    u32 key;        // the name's hash, or the child code of a registered control
    u32 formHash;
    u32 flags;      // EFrameFormPlace
    i16 x, y;
    u16 w, h;
    u16 defWidth, defHeight;
};

static TArray<FrameForm>    s_forms(64);        // sorted by name hash, no two alike
static TArray<FrameControlDesc> s_ctlSpecs(1024);   // only grows

static const u32 kHorizontalLetters = FRAME_FORM_LEFT | FRAME_FORM_RIGHT | FRAME_FORM_CENTER_X;
static const u32 kVerticalLetters   = FRAME_FORM_BOTTOM | FRAME_FORM_TOP | FRAME_FORM_CENTER_Y;

//============================================================================
// The registry
//============================================================================
// The form's index, or where it would be inserted.
static bool FindForm (u32 hash, unsigned * index) {
    return s_forms.FindSorted(hash, index) != nullptr;
}

static FrameForm * FormByHash (u32 hash) {
    return s_forms.FindSorted(hash);
}

// Controls' indices, the forms' first indices and their counts are 16 bits wide: past
// FRAME_FORM_CONTROLS_MAX a further control could not be reached again.
static bool RoomForControl () {
    return s_ctlSpecs.Count() < FRAME_FORM_CONTROLS_MAX;
}

// A new form at its sorted place; its controls are appended from here on.
static void AddForm (unsigned index, u32 hash, u16 width, u16 height, u32 scaleMode) {
    FrameForm form;
    form.nameHash  = hash;
    form.defSizeX  = width;
    form.defSizeY  = height;
    // Past the limit no control joins, and an empty form's first index reads nothing.
    form.firstCtl  = (u16)(RoomForControl() ? s_ctlSpecs.Count() : 0);
    form.ctlCount  = 0;
    form.scaleMode = scaleMode;
    s_forms.Insert(index, form);
}

static void LogRefusedControls (const wchar_t * formName, u32 kept, u32 refused) {
    LogPrintW(LOG_ERROR, L"Frame: Form '%s' keeps %u of its %u controls: there is no room for more form controls.",
              formName, kept, kept + refused);
}

//============================================================================
// Form files
//============================================================================
static u32 ParseLetters (const wchar_t * letters) {
    u32 flags = 0;
    for (; *letters; ++letters) {
        switch (*letters) {
            case L'B': case L'b': flags |= FRAME_FORM_BOTTOM; break;
            case L'L': case L'l': flags |= FRAME_FORM_LEFT; break;
            case L'R': case L'r': flags |= FRAME_FORM_RIGHT; break;
            case L'T': case L't': flags |= FRAME_FORM_TOP; break;
            case L'S': case L's': flags |= FRAME_FORM_SCREEN; break;
            case L'H': case L'h': flags |= FRAME_FORM_CENTER_X; break;
            case L'V': case L'v': flags |= FRAME_FORM_CENTER_Y; break;
            default: break;
        }
    }
    return flags;
}

static bool FitsU16 (u32 value) {
    return value <= 0xFFFF;
}
static bool FitsI16 (i32 value) {
    return value >= -0x8000 && value <= 0x7FFF;
}

// The control's items; a value too wide for its field keeps its low 16 bits, as registered controls do.
static void ReadControl (HProfile profile, const wchar_t * formName, const wchar_t * key, FrameControlDesc * desc) {
    i32 x      = ProfileGetInt(profile, formName, key, 0, 0);
    i32 y      = ProfileGetInt(profile, formName, key, 0, 1);
    u32 w      = ProfileGetUnsigned(profile, formName, key, 0, 2);
    u32 h      = ProfileGetUnsigned(profile, formName, key, 0, 3);
    u32 defW   = ProfileGetUnsigned(profile, formName, key, 0, 5);
    u32 defH   = ProfileGetUnsigned(profile, formName, key, 0, 6);
    if (!FitsI16(x) || !FitsI16(y) || !FitsU16(w) || !FitsU16(h) || !FitsU16(defW) || !FitsU16(defH)) {
        LogPrintW(LOG_ERROR, L"Frame: Control '%s' in form '%s' has a value wider than 16 bits; its low 16 bits are kept.",
                  key, formName);
    }
    desc->x         = (i16)(u16)x;
    desc->y         = (i16)(u16)y;
    desc->w         = (u16)w;
    desc->h         = (u16)h;
    desc->defWidth  = (u16)defW;
    desc->defHeight = (u16)defH;
}

// A key's hash with its place in the section, so that sorting keeps the file's order among equal hashes.
struct FrameFormKeyHash {
    u32      hash;
    unsigned order;
};

static int CompareKeyHashes (const void * a, const void * b) {
    const FrameFormKeyHash * ka = (const FrameFormKeyHash *)a;
    const FrameFormKeyHash * kb = (const FrameFormKeyHash *)b;
    if (ka->hash != kb->hash)
        return ka->hash < kb->hash ? -1 : 1;
    return ka->order < kb->order ? -1 : ka->order > kb->order ? 1 : 0;
}

// The section's control keys in file order, a later key whose hash an earlier one has already logged and dropped.
static void CollectKeys (HProfile profile, const wchar_t * formName, TArray<const wchar_t *> * keys) {
    HProfKeyEnum keyEnum = ProfileKeyEnumCreate(profile, formName);
    while (const wchar_t * key = ProfileKeyEnumNext(keyEnum)) {
        if (!StrCmpI(key, L"DefSize") || !StrCmpI(key, L"ScaleMode"))
            continue;
        keys->Add(key);
    }
    HandleClose(keyEnum);

    TArray<FrameFormKeyHash> hashes(keys->Count() ? keys->Count() : 1);
    hashes.SetCount(keys->Count());
    for (unsigned i = 0; i < keys->Count(); ++i)
        hashes[i] = { StrHashI((*keys)[i]), i };
    if (hashes.Count() > 1)
        qsort(hashes.Data(), hashes.Count(), sizeof(FrameFormKeyHash), CompareKeyHashes);
    bool dropped = false;
    for (unsigned i = 1; i < hashes.Count(); ++i) {
        if (hashes[i].hash != hashes[i - 1].hash)
            continue;
        const wchar_t *& key = (*keys)[hashes[i].order];
        LogPrintW(LOG_ERROR,
                  L"Frame: Control key '%s' in form '%s' hashes to the same value as another key in the same section.",
                  key, formName);
        key     = nullptr;
        dropped = true;
    }
    if (dropped) {
        unsigned kept = 0;
        for (const wchar_t * key : *keys) {
            if (key)
                (*keys)[kept++] = key;
        }
        keys->Trim(kept);
    }
}

static void LoadForm (HProfile profile, const wchar_t * formName) {
    u32      hash = StrHashI(formName);
    unsigned index;
    if (FindForm(hash, &index)) {
        LogPrintW(LOG_ERROR, L"Frame: Form '%s' hashes to same value as an existing form.", formName);
        return;
    }
    u32 width  = ProfileGetUnsigned(profile, formName, L"DefSize", 0, 0);
    u32 height = ProfileGetUnsigned(profile, formName, L"DefSize", 0, 1);
    if (!FitsU16(width) || !FitsU16(height))
        LogPrintW(LOG_ERROR, L"Frame: 'DefSize' of form '%s' is wider than 16 bits; its low 16 bits are kept.", formName);
    width  &= 0xFFFF;
    height &= 0xFFFF;
    u32 scaleMode = FRAME_FORM_SCALE_NONE;
    if (!StrCmpI(ProfileGetString(profile, formName, L"ScaleMode", L"", 0), L"contain")) {
        // Scaling divides by the design size: without one the form is placed unscaled.
        if (width && height)
            scaleMode = FRAME_FORM_SCALE_CONTAIN;
        else
            LogPrintW(LOG_ERROR, L"Frame: Form '%s' asks for 'contain' without a non-zero 'DefSize'; it is not scaled.",
                      formName);
    }
    AddForm(index, hash, (u16)width, (u16)height, scaleMode);

    TArray<const wchar_t *> keys(64);
    CollectKeys(profile, formName, &keys);
    u32 count = 0;
    for (const wchar_t * key : keys) {
        if (!RoomForControl()) {
            LogRefusedControls(formName, count, keys.Count() - count);
            break;
        }
        FrameControlDesc & desc = *s_ctlSpecs.PushSlot();
        desc.key            = StrHashI(key);
        desc.formHash       = hash;
        desc.flags          = ParseLetters(ProfileGetString(profile, formName, key, L"", 4));
        if (!(desc.flags & FRAME_FORM_SCREEN)) {
            if ((desc.flags & kHorizontalLetters) != FRAME_FORM_LEFT && !width)
                LogPrintW(LOG_ERROR, L"Control '%s' in form '%s' requires a non-zero 'DefSize' width value", key,
                          formName);
            if ((desc.flags & kVerticalLetters) != FRAME_FORM_TOP && !height)
                LogPrintW(LOG_ERROR, L"Control '%s' in form '%s' requires a non-zero 'DefSize' height value", key,
                          formName);
        }
        ReadControl(profile, formName, key, &desc);
        ++count;
    }
    s_forms[index].ctlCount = (u16)count;
}

void FrameLoadFormFile (const wchar_t * filename) {
    ASSERT_TEXT(filename, "filename");
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, filename)) {
        wchar_t * name = FileDisplayName(filename);
        LogPrintW(LOG_ERROR, L"Frame: Failed to load form file %s", name);
        MemFree(name);
        HandleClose(profile);
        return;
    }
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const wchar_t * formName = ProfileSectionEnumNext(sections))
        LoadForm(profile, formName);
    HandleClose(sections);
    HandleClose(profile);
}

//============================================================================
// Forms given by code
//============================================================================
// A control's children: by child code for registered controls, else by the name given at creation.
static void ApplyForm (Frame * frame, const FrameForm & form) {
    FrameId frameId        = frame->msg.m_id;
    frame->form.m_formHash = form.nameHash;
    for (u32 i = 0; i < form.ctlCount; ++i) {
        u32                  index = (u32)form.firstCtl + i;
        const FrameControlDesc & desc  = s_ctlSpecs[index];
        Frame *              child = nullptr;
        if (desc.flags & FRAME_FORM_REGISTERED) {
            if (FrameId childId = FrameGetChild(frameId, (i32)desc.key))
                child = FrameLookup(childId);
        }
        else
            child = FrameFindChildByHash(frame, desc.key);
        if (!child)
            continue;
        child->form.m_ctlSpec = (i32)index;
        FrameRectQueue(child);
    }
}

static Frame * FrameOrRoot (FrameId frameId) {
    return frameId ? FrameLookup(frameId) : FrameGetRoot();
}

const FrameForm * FrameGetForm (FrameId frameId, const wchar_t * formName) {
    ASSERT_TEXT(formName, "formName");
    Frame *     frame = FrameOrRoot(frameId);
    FrameForm * form  = FormByHash(StrHashI(formName));
    if (!form)
        return nullptr;
    ApplyForm(frame, *form);
    return form;
}

void FrameFormRegisterControls (FrameId frameId, const wchar_t * formName, const Coord2u & designSize,
                                u32 controlCount, const FrameFormControl * controls) {
    ASSERT_TEXT(formName, "formName");
    ASSERT_TEXT(controlCount, "formControlCount");
    ASSERT_TEXT(controls, "formControls");
    Frame *  frame = FrameOrRoot(frameId);
    u32      hash  = StrHashI(formName);
    unsigned index;
    if (!FindForm(hash, &index)) {
        AddForm(index, hash, (u16)designSize.x, (u16)designSize.y, FRAME_FORM_SCALE_NONE);
        u32 count = 0;
        for (; count < controlCount && RoomForControl(); ++count) {
            const FrameFormControl & control = controls[count];
            FrameControlDesc &           desc    = *s_ctlSpecs.PushSlot();
            desc.key       = control.childCode;
            desc.formHash  = hash;
            desc.flags     = control.flags | FRAME_FORM_REGISTERED;
            desc.x         = (i16)(u16)control.x;
            desc.y         = (i16)(u16)control.y;
            desc.w         = (u16)control.w;
            desc.h         = (u16)control.h;
            desc.defWidth  = (u16)control.defWidth;
            desc.defHeight = (u16)control.defHeight;
        }
        if (count < controlCount)
            LogRefusedControls(formName, count, controlCount - count);
        s_forms[index].ctlCount = (u16)count;
    }
    ApplyForm(frame, s_forms[index]);
}

//============================================================================
// Where a form puts a control, for the rectangle code
//============================================================================
// Whole units, far from where sums of a few of them could overflow.
static i32 Whole (double value) {
    const double limit = 1e8;
    if (!(value > -limit))
        return value != value ? 0 : (i32)-limit;
    if (value > limit)
        return (i32)limit;
    return (i32)value;
}
static i32 WholeRound (float value) {
    return Whole(floor((double)value + 0.5));
}

static const FrameControlDesc & DescOf (const Frame * frame) {
    ASSERT_TEXT((u32)frame->form.m_ctlSpec < s_ctlSpecs.Count(), "m_ctlSpec < s_ctlSpecs.Count()");
    return s_ctlSpecs[(u32)frame->form.m_ctlSpec];
}

static const FrameForm & FormOf (const FrameControlDesc & desc) {
    const FrameForm * formRec = FormByHash(desc.formHash);
    ASSERT_TEXT(formRec, "dlgSpec");
    return *formRec;
}

struct FrameFormArea {
    i32 w, h;
};

// The parent's client size, or with S the root's.
static FrameFormArea AreaOf (const FrameControlDesc & desc, const Vec2 & area) {
    if (desc.flags & FRAME_FORM_SCREEN)
        return { WholeRound(FrameGetRootWidth()), WholeRound(FrameGetRootHeight()) };
    return { WholeRound(area.x), WholeRound(area.y) };
}

// The uniform scale of a contain form in the area; exactly 1 places the form unscaled.
static float ScaleOf (const FrameForm & formRec, const FrameFormArea & area) {
    if (formRec.scaleMode != FRAME_FORM_SCALE_CONTAIN || (!area.w && !area.h))
        return 1.0f;
    ASSERT_TEXT(formRec.defSizeX > 0 && formRec.defSizeY > 0, "dlgSpec.defSizeX > 0 && dlgSpec.defSizeY > 0");
    float sx = (float)area.w / (float)formRec.defSizeX;
    float sy = (float)area.h / (float)formRec.defSizeY;
    return sx < sy ? sx : sy;
}

Vec2 FrameFormGetPosition (const Frame * frame, const Vec2 & parentOrigin, const Vec2 & area, const Vec2 & size) {
    if (frame->form.m_ctlSpec == -1)
        return { 0.0f, 0.0f };
    const FrameControlDesc & desc    = DescOf(frame);
    const FrameForm &    formRec = FormOf(desc);
    FrameFormArea        a       = AreaOf(desc, area);
    i32                  dw = formRec.defSizeX, dh = formRec.defSizeY;
    i32                  ow = WholeRound(size.x), oh = WholeRound(size.y);
    i32                  x, y;
    double               s = ScaleOf(formRec, a);
    if (s != 1.0) {
        x = Whole(a.w - s * dw) / 2 + Whole(s * desc.x);
        y = Whole(s * desc.y) + Whole(a.h - s * dh) / 2;
    }
    else {
        if (desc.flags & FRAME_FORM_LEFT)
            x = desc.x;
        else if (desc.flags & FRAME_FORM_RIGHT)
            x = a.w + desc.w + desc.x - dw - ow;
        else if (desc.flags & FRAME_FORM_CENTER_X)
            x = a.w / 2 - ow / 2 + desc.x;
        else
            x = desc.w / 2 + a.w / 2 - dw / 2 - ow / 2 + desc.x;

        if (desc.flags & FRAME_FORM_TOP)
            y = desc.y;
        else if (desc.flags & FRAME_FORM_BOTTOM)
            y = a.h + desc.h + desc.y - dh - oh;
        else if (desc.flags & FRAME_FORM_CENTER_Y)
            y = a.h / 2 - oh / 2 + desc.y;
        else
            y = desc.h / 2 + a.h / 2 - dh / 2 - oh / 2 + desc.y;
    }
    if (desc.flags & FRAME_FORM_SCREEN) {
        x -= WholeRound(parentOrigin.x);
        y -= WholeRound(parentOrigin.y);
    }
    return { (float)x, (float)y };
}

Vec2 FrameFormGetSize (const Frame * frame, const Vec2 & area) {
    if (frame->form.m_ctlSpec == -1)
        return { 0.0f, 0.0f };
    const FrameControlDesc & desc    = DescOf(frame);
    const FrameForm &    formRec = FormOf(desc);
    FrameFormArea        a       = AreaOf(desc, area);
    double               s       = ScaleOf(formRec, a);
    if (s != 1.0)
        return { (float)Whole(desc.w * s), (float)Whole(desc.h * s) };
    i32 w = desc.w, h = desc.h;
    if (w && (desc.flags & (FRAME_FORM_LEFT | FRAME_FORM_RIGHT)) == (FRAME_FORM_LEFT | FRAME_FORM_RIGHT)) {
        w = w + a.w - formRec.defSizeX;
        if (w < 1)
            w = 1;
    }
    if (h && (desc.flags & (FRAME_FORM_TOP | FRAME_FORM_BOTTOM)) == (FRAME_FORM_TOP | FRAME_FORM_BOTTOM)) {
        h = h + a.h - formRec.defSizeY;
        if (h < 1)
            h = 1;
    }
    return { (float)w, (float)h };
}

Vec2 FrameFormGetDefaultSize (const Frame * frame) {
    if (frame->form.m_ctlSpec == -1)
        return { 0.0f, 0.0f };
    const FrameControlDesc & desc = DescOf(frame);
    return { (float)desc.defWidth, (float)desc.defHeight };
}

Vec2 FrameFormGetDesignSize (const Frame * frame) {
    if (frame->form.m_formHash == FRAME_FORM_NONE)
        return { 0.0f, 0.0f };
    const FrameForm * formRec = FormByHash(frame->form.m_formHash);
    ASSERT_TEXT(formRec, "dlgSpec");
    return { (float)formRec->defSizeX, (float)formRec->defSizeY };
}

//============================================================================
// Tests
//============================================================================
void FrameFormResetForTest () {
    s_forms.Free();
    s_ctlSpecs.Free();
}

u32 FrameFormControlCountForTest () {
    return s_ctlSpecs.Count();
}
