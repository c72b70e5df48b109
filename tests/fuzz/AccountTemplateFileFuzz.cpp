// AccountTemplateFileFuzz: any bytes as the content of a skill or equipment template file; what the stored templates' reader accepts is within the encoders' bounds, carries only skills allowed in templates, and comes back from its own code.
#include "FuzzUtil.h"

#include "Game/Account/AccountTemplateCode.h"
#include "Game/Account/AccountTemplateCodeInt.h"
#include "Game/Const/ConstSkill.h"

#include <string.h>

// Files larger than this are refused before they are read; the reader never
// goes past its first characters anyway.
enum {
    TEMPLATE_FILE_FUZZ_BYTES = 4096
};

template <class T>
static bool TemplateFileFuzzIsZero (const T & data) {
    static const T zero = {};
    return !memcmp(&data, &zero, sizeof(T));
}

// Input: the file's bytes, read as both kinds.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    unsigned bytes = (unsigned)(size > TEMPLATE_FILE_FUZZ_BYTES ? TEMPLATE_FILE_FUZZ_BYTES : size);
    // The content's own heap block, unterminated as a file's is: a read past it is caught.
    FuzzBlock block(data, bytes);
    const char * text = (const char *)block.data;

    AccountTemplateSkillData skills;
    memset(&skills, 0xCD, sizeof(skills));
    unsigned error = 99;
    if (AcctTemplateReadStored(ACCOUNT_TEMPLATE_TYPE_SKILL, text, bytes, &skills)) {
        for (u32 skill : skills.skill)
            FUZZ_CHECK(!skill || ConstSkillGet(skill)->templateFlag == 1);
        wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
        AccountCliTemplateEncodeSkills(&skills, code, ACCOUNT_TEMPLATE_CODE_CHARS);
        AccountTemplateSkillData again;
        FUZZ_CHECK(AccountCliTemplateDecodeSkills(code, &again, &error));
        FUZZ_CHECK(!memcmp(&skills, &again, sizeof(skills)));
    }
    else
        FUZZ_CHECK(TemplateFileFuzzIsZero(skills));

    AccountTemplateEquipData equip;
    memset(&equip, 0xCD, sizeof(equip));
    if (AcctTemplateReadStored(ACCOUNT_TEMPLATE_TYPE_EQUIP, text, bytes, &equip)) {
        wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
        AccountCliTemplateEncodeEquipment(&equip, code, ACCOUNT_TEMPLATE_CODE_CHARS);
        AccountTemplateEquipData again;
        FUZZ_CHECK(AccountCliTemplateDecodeEquipment(code, &again, &error));
        FUZZ_CHECK(!memcmp(&equip, &again, sizeof(equip)));
    }
    else
        FUZZ_CHECK(TemplateFileFuzzIsZero(equip));
    return 0;
}
