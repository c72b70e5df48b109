// FuzzSeedsAccountFile: seeds of the template file target: files holding a skill or equipment code, with a line end, a note, a skill kept out of templates, cut short, and a body without kind and version.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "Game/Account/AccountTemplateCode.h"

#include <string>

namespace {

void FileSeed (const char * name, const std::string & bytes) {
    WriteSeed("AccountTemplateFileFuzz", name, bytes.data(), bytes.size());
}

std::string Narrow (const wchar_t * code) {
    std::string text;
    for (; *code; ++code)
        text += (char)*code;
    return text;
}

} // namespace

void AccountTemplateFileSeeds () {
    AccountTemplateSkillData skills = {};
    skills.profPrimary              = 7;
    skills.profSecondary            = 8;
    skills.attribCount              = 1;
    skills.attrib[0]                = 35;
    skills.attribValue[0]           = 12;
    skills.skill[0]                 = 3429;
    skills.skill[1]                 = 1;
    // A common skill that may not stand in a template: a file keeps it out.
    skills.skill[2] = 432;
    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    AccountCliTemplateEncodeSkills(&skills, code, ACCOUNT_TEMPLATE_CODE_CHARS);
    const std::string skillCode = Narrow(code);

    AccountTemplateEquipData equip = {};
    equip.itemCount                = 2;
    equip.item[0]                  = { 2, 339, 1, { 389, 0, 0 }, 13 };
    equip.item[1]                  = { 4, 120, 3, { 5, 6, 7 }, 2 };
    AccountCliTemplateEncodeEquipment(&equip, code, ACCOUNT_TEMPLATE_CODE_CHARS);
    const std::string equipCode = Narrow(code);

    FileSeed("skills", skillCode);
    FileSeed("skills-line-end", skillCode + "\r\n");
    FileSeed("skills-note", skillCode + " my build\r\nsecond line");
    FileSeed("skills-cut", skillCode.substr(0, skillCode.size() - 3));
    FileSeed("equipment", equipCode + "\n");
    FileSeed("equipment-cut", equipCode.substr(0, equipCode.size() / 2));
    // Codes without kind and version: a skill body after 3, an equipment body after 1.
    FileSeed("bare-skills", "DBAAAAAAAAAAAAAA");
    FileSeed("bare-equipment", "RmA");
    FileSeed("empty", "");
}
