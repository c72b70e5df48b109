// AccountTemplateBench: 100,000 skill templates encoded to their codes and decoded back, against writing the same bit fields with BitWriterWriteValue alone.
#include "Bench.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Services/BitStream.h"
#include "Game/Account/AccountTemplateCode.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstSkill.h"

#include <string.h>

#include <vector>

static const unsigned TEMPLATES = 100000;

static u32 s_seed = 20261218;
static u32 Random (u32 n) {
    s_seed = s_seed * 1103515245u + 12345u;
    return (s_seed >> 8) % n;
}

// Valid builds: professions, their attributes and template skills from the tables.
static std::vector<AccountTemplateSkillData> MakeTemplates () {
    std::vector<u32> skillsOf[CHAR_PROFESSIONS];
    std::vector<u32> attribsOf[CHAR_PROFESSIONS];
    for (u32 skill = 1; skill < SKILLS; ++skill) {
        if (ConstSkillGet(skill)->templateFlag == 1)
            skillsOf[ConstSkillGet(skill)->profession].push_back(skill);
    }
    for (u32 attrib = 0; attrib < CHAR_ATTRIBS; ++attrib) {
        if (ConstAttribGetProfession(attrib) < CHAR_PROFESSIONS)
            attribsOf[ConstAttribGetProfession(attrib)].push_back(attrib);
    }
    std::vector<AccountTemplateSkillData> templates(TEMPLATES);
    for (AccountTemplateSkillData & data : templates) {
        data               = {};
        data.profPrimary   = 1 + Random(10);
        data.profSecondary = 1 + Random(10);
        if (data.profSecondary == data.profPrimary)
            data.profSecondary = 0;
        const std::vector<u32> & attribs = attribsOf[data.profPrimary];
        data.attribCount                 = 1 + Random((u32)attribs.size());
        for (unsigned i = 0; i < data.attribCount; ++i) {
            data.attrib[i]      = attribs[i];
            data.attribValue[i] = Random(13);
        }
        for (unsigned slot = 0; slot < ACCOUNT_TEMPLATE_SKILLS; ++slot) {
            const std::vector<u32> & pool = skillsOf[slot < 2 ? 0 : slot < 6 ? data.profPrimary : data.profSecondary];
            data.skill[slot]              = pool[Random((u32)pool.size())];
        }
    }
    return templates;
}

static unsigned Width (u32 value, unsigned base) {
    unsigned bits = MathHighBitPos(value) + 1;
    return bits > base ? bits - base : 0;
}

// The bare program: the code's fields in their order and widths, nothing else.
static void WriteFields (BitWriter * writer, const AccountTemplateSkillData & data) {
    BitWriterWriteValue(writer, 4, 14);
    BitWriterWriteValue(writer, 4, 0);
    BitWriterWriteValue(writer, 2, 0);
    BitWriterWriteValue(writer, 4, data.profPrimary);
    BitWriterWriteValue(writer, 4, data.profSecondary);
    BitWriterWriteValue(writer, 4, data.attribCount);
    u32 attribMax = 0;
    for (unsigned i = 0; i < data.attribCount; ++i)
        attribMax = data.attrib[i] > attribMax ? data.attrib[i] : attribMax;
    unsigned attribWidth = Width(attribMax, 4);
    BitWriterWriteValue(writer, 4, attribWidth);
    for (unsigned i = 0; i < data.attribCount; ++i) {
        BitWriterWriteValue(writer, attribWidth + 4, data.attrib[i]);
        BitWriterWriteValue(writer, 4, data.attribValue[i]);
    }
    u32 skillMax = 0;
    for (u32 skill : data.skill)
        skillMax = skill > skillMax ? skill : skillMax;
    unsigned skillWidth = Width(skillMax, 8);
    BitWriterWriteValue(writer, 4, skillWidth);
    for (u32 skill : data.skill)
        BitWriterWriteValue(writer, skillWidth + 8, skill);
    BitWriterFlush(writer);
}

int main () {
    std::vector<AccountTemplateSkillData> templates = MakeTemplates();
    std::vector<wchar_t>                  codes((size_t)TEMPLATES * ACCOUNT_TEMPLATE_CODE_CHARS);

    unsigned failures = 0;
    double   codec    = BenchTime(
        [&] {
            for (unsigned i = 0; i < TEMPLATES; ++i)
                AccountCliTemplateEncodeSkills(&templates[i], &codes[(size_t)i * ACCOUNT_TEMPLATE_CODE_CHARS],
                                                    ACCOUNT_TEMPLATE_CODE_CHARS);
            for (unsigned i = 0; i < TEMPLATES; ++i) {
                AccountTemplateSkillData data;
                unsigned                 error;
                if (!AccountCliTemplateDecodeSkills(&codes[(size_t)i * ACCOUNT_TEMPLATE_CODE_CHARS], &data, &error) ||
                    memcmp(&data, &templates[i], sizeof(data)))
                    ++failures;
            }
        },
        5);

    TArray<u8> bytes;
    size_t     sink      = 0;
    double     reference = BenchTime(
        [&] {
            for (unsigned i = 0; i < TEMPLATES; ++i) {
                bytes.Clear();
                BitWriter writer;
                BitIoInit(&writer, &bytes);
                WriteFields(&writer, templates[i]);
                sink += bytes.Count();
            }
        },
        5);

    BenchReport("skill templates encoded + decoded", codec, "BitWriterWriteValue fields", reference, TEMPLATES);
    BenchKeep(sink);
    if (failures) {
        printf("%u templates did not come back\n", failures);
        return 1;
    }
    return 0;
}
