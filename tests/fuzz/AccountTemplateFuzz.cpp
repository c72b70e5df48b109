// AccountTemplateFuzz: any text given to the skill and equipment template decoders and to the import's kind detection; what a decoder accepts is encoded again and must decode to the same data.
#include "FuzzUtil.h"

#include "Game/Account/AccountTemplateCode.h"
#include "Game/Account/AccountTemplateCodeInt.h"

#include <string.h>

// Texts longer than this are only more of the same to the decoders, which
// never read past their first characters.
enum {
    TEMPLATE_FUZZ_CHARS = 4096
};

template <class T>
static bool TemplateFuzzIsZero (const T & data) {
    static const T zero = {};
    return !memcmp(&data, &zero, sizeof(T));
}

// Input: a mode byte, then the text. An even mode takes each byte as a
// character; an odd one takes little-endian pairs as UTF-16 units, so that
// characters past 8 bits are met too.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (!size)
        return 0;
    bool     wide  = data[0] & 1;
    size_t   avail = size - 1;
    unsigned chars = (unsigned)(wide ? avail / 2 : avail);
    if (chars > TEMPLATE_FUZZ_CHARS)
        chars = TEMPLATE_FUZZ_CHARS;
    // The text's own heap block, terminated: a read past it is caught.
    FuzzBlock block((chars + 1) * (unsigned)sizeof(wchar_t));
    wchar_t * text = (wchar_t *)block.data;
    for (unsigned i = 0; i < chars; ++i)
        text[i] = wide ? (wchar_t)(data[1 + 2 * i] | data[2 + 2 * i] << 8) : (wchar_t)data[1 + i];
    text[chars] = 0;

    AccountTemplateSkillData skills;
    memset(&skills, 0xCD, sizeof(skills));
    unsigned error    = 99;
    unsigned skillsOk = AccountCliTemplateDecodeSkills(text, &skills, &error);
    if (skillsOk) {
        FUZZ_CHECK(error == ACCOUNT_TEMPLATE_ERROR_NONE);
        // Accepted data is within the encoder's bounds (it asserts otherwise)
        // and comes back from its own code.
        wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
        AccountCliTemplateEncodeSkills(&skills, code, ACCOUNT_TEMPLATE_CODE_CHARS);
        AccountTemplateSkillData again;
        FUZZ_CHECK(AccountCliTemplateDecodeSkills(code, &again, &error));
        FUZZ_CHECK(!memcmp(&skills, &again, sizeof(skills)));
        AccountCliTemplateClearUnusedSecondary(&again);
    }
    else {
        FUZZ_CHECK(error == ACCOUNT_TEMPLATE_ERROR_INVALID_DATA);
        FUZZ_CHECK(TemplateFuzzIsZero(skills));
    }

    AccountTemplateEquipData equip;
    memset(&equip, 0xCD, sizeof(equip));
    error            = 99;
    unsigned equipOk = AccountCliTemplateDecodeEquipment(text, &equip, &error);
    if (equipOk) {
        FUZZ_CHECK(error == ACCOUNT_TEMPLATE_ERROR_NONE);
        wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
        AccountCliTemplateEncodeEquipment(&equip, code, ACCOUNT_TEMPLATE_CODE_CHARS);
        AccountTemplateEquipData again;
        FUZZ_CHECK(AccountCliTemplateDecodeEquipment(code, &again, &error));
        // Unlocks past an item's upgrade count are not part of its code.
        for (unsigned i = 0; i < equip.itemCount; ++i) {
            for (unsigned u = equip.item[i].upgradeCount; u < ACCOUNT_TEMPLATE_EQUIP_UPGRADES; ++u)
                FUZZ_CHECK(!equip.item[i].unlock[u]);
        }
        FUZZ_CHECK(!memcmp(&equip, &again, sizeof(equip)));
    }
    else {
        FUZZ_CHECK(error == ACCOUNT_TEMPLATE_ERROR_INVALID_DATA);
        FUZZ_CHECK(TemplateFuzzIsZero(equip));
    }

    // The import takes what the decoders take under the same first value.
    unsigned kind = AcctTemplateReadAny(text);
    FUZZ_CHECK(kind <= ACCOUNT_TEMPLATE_TYPES);
    if (kind == ACCOUNT_TEMPLATE_TYPE_SKILL)
        FUZZ_CHECK(skillsOk);
    if (kind == ACCOUNT_TEMPLATE_TYPE_EQUIP)
        FUZZ_CHECK(equipOk);
    return 0;
}
