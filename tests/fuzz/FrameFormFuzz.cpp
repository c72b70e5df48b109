// FrameFormFuzz: form files from untrusted UTF-16 text: every section a form whose controls stay inside the
// registry, places that never overflow, and a second load of the same file that adds nothing.
#include "FuzzUtil.h"
#include "seam/FrameFormSeam.h"
#include "seam/MemFile.h"

#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "Engine/Frame/FrameForTest.h"

#include <math.h>
#include <string>
#include <vector>

// Layout: FRAME_FORM_FUZZ_HEADER bytes of sizes (u16 little-endian each: the area's width and height, the frame's
// own width and height, the root's width and height), then the form file's bytes.
enum { FRAME_FORM_FUZZ_HEADER = 12 };

static float Size (const uint8_t * data, unsigned index) {
    return (float)(data[index * 2] | (data[index * 2 + 1] << 8));
}

static bool Finite (const Vec2 & v) {
    return isfinite(v.x) && isfinite(v.y);
}

// Every place the form code gives a control, for the area given and for no area at all.
static void CheckControl (Frame * frame, const Vec2 & area, const Vec2 & own) {
    const Vec2 areas[] = { area, { 0, 0 } };
    for (const Vec2 & a : areas) {
        Vec2 size = FrameFormGetSize(frame, a);
        FUZZ_CHECK(Finite(size) && size.x >= 0 && size.y >= 0);
        Vec2 position = FrameFormGetPosition(frame, { 3, 5 }, a, own);
        FUZZ_CHECK(Finite(position));
    }
    Vec2 least = FrameFormGetDefaultSize(frame);
    FUZZ_CHECK(least.x >= 0 && least.x <= 0xFFFF && least.y >= 0 && least.y <= 0xFFFF);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < FRAME_FORM_FUZZ_HEADER || size > (1u << 14))
        return 0;
    Vec2 area = { Size(data, 0), Size(data, 1) };
    Vec2 own  = { Size(data, 2), Size(data, 3) };
    FrameFormSeamSetRootSize(Size(data, 4), Size(data, 5));
    MemFileClear();
    FrameFormResetForTest();
    MemFileSet(L"form.txt", std::string((const char *)data + FRAME_FORM_FUZZ_HEADER, size - FRAME_FORM_FUZZ_HEADER));

    FrameLoadFormFile(L"form.txt");
    u32 total = FrameFormControlCountForTest();
    FUZZ_CHECK(total <= FRAME_FORM_CONTROLS_MAX);

    // Every section names a form: its own, or the earlier one whose hash it shares.
    HProfile profile = ProfileCreate();
    FUZZ_CHECK(ProfileLoad(profile, L"form.txt"));
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    Frame *          root     = FrameFormSeamRoot();
    while (const wchar_t * name = ProfileSectionEnumNext(sections)) {
        const FrameForm * found = FrameGetForm(0, name);
        FUZZ_CHECK(found);
        FrameForm form = *found;
        FUZZ_CHECK((u32)form.firstCtl + form.ctlCount <= total);
        FUZZ_CHECK(form.scaleMode == FRAME_FORM_SCALE_NONE || form.scaleMode == FRAME_FORM_SCALE_CONTAIN);
        if (form.scaleMode == FRAME_FORM_SCALE_CONTAIN)
            FUZZ_CHECK(form.defSizeX && form.defSizeY);
        Vec2 design = FrameFormGetDesignSize(root);
        FUZZ_CHECK(design.x == form.defSizeX && design.y == form.defSizeY);
        for (u32 i = 0; i < form.ctlCount; ++i) {
            root->form.m_ctlSpec = (i32)(form.firstCtl + i);
            CheckControl(root, area, own);
        }
        root->form.m_ctlSpec = -1;
    }
    HandleClose(sections);
    HandleClose(profile);

    // Every form of the file exists now: loading it again adds no control.
    FrameLoadFormFile(L"form.txt");
    FUZZ_CHECK(FrameFormControlCountForTest() == total);

    root->form.m_ctlSpec  = -1;
    root->form.m_formHash = FRAME_FORM_NONE;
    FrameFormResetForTest();
    MemFileClear();
    return 0;
}
