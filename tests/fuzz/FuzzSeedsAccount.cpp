// FuzzSeedsAccount: seeds of the template code and template file targets: skill and equipment codes the encoders write, cut short, followed by other text, as UTF-16, and as files.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "Game/Account/AccountTemplateCode.h"

#include <string>

namespace {

// Text is kept as UTF-16 strings: with two-byte wide characters here, the
// C library's wide functions under std::wstring would misread it.
// The target's input: a mode byte (0 bytes as characters, 1 UTF-16 pairs), then the text.
void TemplateSeed (const char * name, const std::u16string & text, bool wide) {
    std::string bytes(1, (char)(wide ? 1 : 0));
    for (char16_t ch : text) {
        bytes += (char)ch;
        if (wide)
            bytes += (char)(ch >> 8);
    }
    WriteSeed("AccountTemplateFuzz", name, bytes.data(), bytes.size());
}

// The file target's input: the file's bytes, the code's characters narrowed.
void TemplateFileSeed (const char * name, const std::u16string & text) {
    std::string bytes;
    for (char16_t ch : text)
        bytes += (char)ch;
    WriteSeed("AccountTemplateFileFuzz", name, bytes.data(), bytes.size());
}

std::u16string Units (const wchar_t * code) {
    std::u16string text;
    for (; *code; ++code)
        text += (char16_t)*code;
    return text;
}

std::u16string SkillCode (const AccountTemplateSkillData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeSkills(&data, code, ACCOUNT_TEMPLATE_CODE_CHARS);
    return Units(code);
}

std::u16string EquipCode (const AccountTemplateEquipData & data) {
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeEquipment(&data, code, ACCOUNT_TEMPLATE_CODE_CHARS);
    return Units(code);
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
    const std::u16string skillCode  = SkillCode(skills);

    AccountTemplateSkillData small = {};
    small.profPrimary              = 1;

    AccountTemplateEquipData equip = {};
    equip.itemCount                = 3;
    equip.item[0]                  = { 2, 339, 1, { 389, 0, 0 }, 13 };
    equip.item[1]                  = { 7, 0, 0, {}, 0 };
    equip.item[2]                  = { 4, 120, 3, { 5, 6, 7 }, 2 };
    const std::u16string equipCode = EquipCode(equip);

    TemplateSeed("skills", skillCode, false);
    TemplateSeed("skills-wide", skillCode + u"\x0141", true);
    TemplateSeed("skills-small", SkillCode(small), false);
    TemplateSeed("skills-cut", skillCode.substr(0, skillCode.size() - 3), false);
    TemplateSeed("skills-bracketed", u"[" + skillCode + u"] and more", false);
    TemplateSeed("skills-trailing", skillCode + u" AAAA", false);
    TemplateSeed("equipment", equipCode, false);
    TemplateSeed("equipment-wide", equipCode, true);
    TemplateSeed("equipment-cut", equipCode.substr(0, equipCode.size() / 2), false);
    // Codes without kind and version: a skill body after 3, an equipment body after 1.
    TemplateSeed("bare-skills", u"DBAAAAAAAAAAAAAA", false);
    TemplateSeed("bare-equipment", u"RmA", false);

    // Files: a line end or a note after the code, and a common skill kept
    // out of templates, which a file's reader empties.
    AccountTemplateSkillData flagless = skills;
    flagless.skill[3]                 = 432;
    TemplateFileSeed("skills", skillCode);
    TemplateFileSeed("skills-line-end", skillCode + u"\r\n");
    TemplateFileSeed("skills-note", skillCode + u" my build\r\nsecond line");
    TemplateFileSeed("skills-flagless", SkillCode(flagless));
    TemplateFileSeed("skills-cut", skillCode.substr(0, skillCode.size() - 3));
    TemplateFileSeed("equipment", equipCode + u"\n");
    TemplateFileSeed("bare-skills", u"DBAAAAAAAAAAAAAA");
    TemplateFileSeed("bare-equipment", u"RmA");
    TemplateFileSeed("empty", u"");
}
