// FuzzSeedsAccount: seeds of the template code target: skill and equipment codes the encoders write, cut short, followed by other text, and as UTF-16.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "Game/Account/AccountTemplateCode.h"

#include <string>

namespace {

// The target's input: a mode byte (0 bytes as characters, 1 UTF-16 pairs), then the text.
void TemplateSeed (const char * name, const std::wstring & text, bool wide) {
    std::string bytes(1, (char)(wide ? 1 : 0));
    for (wchar_t ch : text) {
        bytes += (char)ch;
        if (wide)
            bytes += (char)(ch >> 8);
    }
    WriteSeed("AccountTemplateFuzz", name, bytes.data(), bytes.size());
}

std::wstring SkillCode (const AccountTemplateSkillData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeSkills(&data, code, ACCOUNT_TEMPLATE_CODE_CHARS);
    return code;
}

std::wstring EquipCode (const AccountTemplateEquipData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeEquipment(&data, code, ACCOUNT_TEMPLATE_CODE_CHARS);
    return code;
}

} // namespace

void AccountTemplateSeeds () {
    // Professions 7 and 8 with an attribute of each and skills of both and a common one.
    AccountTemplateSkillData skills = {};
    skills.profPrimary              = 7;
    skills.profSecondary            = 8;
    skills.attribCount              = 2;
    skills.attrib[0]                = 35;
    skills.attribValue[0]           = 12;
    skills.attrib[1]                = 32;
    skills.attribValue[1]           = 3;
    skills.skill[0]                 = 3429;
    skills.skill[1]                 = 1;
    skills.skill[2]                 = 15;
    const std::wstring skillCode    = SkillCode(skills);

    AccountTemplateSkillData small = {};
    small.profPrimary              = 1;

    AccountTemplateEquipData equip = {};
    equip.itemCount                = 3;
    equip.item[0]                  = { 2, 339, 1, { 389, 0, 0 }, 13 };
    equip.item[1]                  = { 7, 0, 0, {}, 0 };
    equip.item[2]                  = { 4, 120, 3, { 5, 6, 7 }, 2 };
    const std::wstring equipCode   = EquipCode(equip);

    TemplateSeed("skills", skillCode, false);
    TemplateSeed("skills-wide", skillCode + L"\x0141", true);
    TemplateSeed("skills-small", SkillCode(small), false);
    TemplateSeed("skills-cut", skillCode.substr(0, skillCode.size() - 3), false);
    TemplateSeed("skills-bracketed", L"[" + skillCode + L"] and more", false);
    TemplateSeed("skills-trailing", skillCode + L" AAAA", false);
    TemplateSeed("equipment", equipCode, false);
    TemplateSeed("equipment-wide", equipCode, true);
    TemplateSeed("equipment-cut", equipCode.substr(0, equipCode.size() / 2), false);
    // Codes without kind and version: a skill body after 3, an equipment body after 1.
    TemplateSeed("bare-skills", L"DBAAAAAAAAAAAAAA", false);
    TemplateSeed("bare-equipment", L"RmA", false);
}
