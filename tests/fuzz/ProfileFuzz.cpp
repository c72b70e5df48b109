// ProfileFuzz: profile files from untrusted UTF-16 text, read, saved, and read back.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"

#include <string>
#include <vector>

// Values are compared up to this index: a key of more values is rare in a
// small input, and the saved bytes cover the rest.
enum { PROFILE_FUZZ_VALUES = 8 };

static std::u16string Text (const wchar_t * str) {
    std::u16string text;
    if (str)
        for (; *str; ++str)
            text += (char16_t)*str;
    return text;
}

// Every section, key and value the profile gives, in its enumeration order.
static std::vector<std::u16string> Contents (HProfile profile) {
    std::vector<std::u16string> out;
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const wchar_t * section = ProfileSectionEnumNext(sections)) {
        out.push_back(u"[" + Text(section));
        HProfKeyEnum keys = ProfileKeyEnumCreate(profile, section);
        while (const wchar_t * key = ProfileKeyEnumNext(keys)) {
            out.push_back(Text(key));
            for (unsigned i = 0; i < PROFILE_FUZZ_VALUES; ++i)
                out.push_back(Text(ProfileGetString(profile, section, key, nullptr, i)));
            // The numeric readers over the same text: they must not fault.
            ProfileGetInt(profile, section, key, 0, 0);
            ProfileGetUnsigned(profile, section, key, 0, 0);
            ProfileGetFloat(profile, section, key, 0, 0);
        }
        HandleClose(keys);
    }
    HandleClose(sections);
    return out;
}

static std::string Save (HProfile profile) {
    FUZZ_CHECK(ProfileSave(profile, L"saved.ini"));
    std::string bytes;
    FUZZ_CHECK(MemFileGet(L"saved.ini", &bytes));
    return bytes;
}

static HProfile Load (const std::string & bytes) {
    MemFileSet(L"profile.ini", bytes);
    HProfile profile = ProfileCreate();
    FUZZ_CHECK(ProfileLoad(profile, L"profile.ini"));
    return profile;
}

// Layout: the file's bytes as they are.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    MemFileClear();
    HProfile                    profile  = Load(std::string((const char *)data, size));
    std::vector<std::u16string> contents = Contents(profile);
    std::string                 saved    = Save(profile);
    HandleClose(profile);

    // The saved file reads back to the same profile, and saving that gives
    // the same bytes.
    HProfile                    reread         = Load(saved);
    std::vector<std::u16string> rereadContents = Contents(reread);
    std::string                 resaved        = Save(reread);
    HandleClose(reread);
    FUZZ_CHECK(rereadContents == contents);
    FUZZ_CHECK(resaved == saved);
    MemFileClear();
    return 0;
}
