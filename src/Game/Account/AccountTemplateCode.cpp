// AccountTemplateCode: skill and equipment templates packed as bit fields and written as text in a 64-character alphabet.
#include "Game/Account/AccountTemplateCodeInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"

#include <limits.h>

#include <type_traits>

// A code's first two fields: its kind, then its version.
#define ACCT_TEMPLATE_KIND_BITS    4
#define ACCT_TEMPLATE_VERSION_BITS 4
#define ACCT_TEMPLATE_KIND_SKILL   14
#define ACCT_TEMPLATE_KIND_EQUIP   15
#define ACCT_TEMPLATE_VERSION      0
// A code without kind and version whose first value is this is an equipment
// body to the import's detection.
#define ACCT_TEMPLATE_BARE_EQUIP   1

#define ACCT_TEMPLATE_ATTRIB_POINTS_MAX 12

// Fields of an equipment body.
#define ACCT_TEMPLATE_EQUIP_COUNT_BITS   3
#define ACCT_TEMPLATE_EQUIP_SLOT_BITS    3
#define ACCT_TEMPLATE_EQUIP_UPGRADE_BITS 2
#define ACCT_TEMPLATE_EQUIP_COLOR_BITS   4
#define ACCT_TEMPLATE_EQUIP_SLOTS        8
#define ACCT_TEMPLATE_COLOR_MAX          13
// Colour 1 is never a dye of a PvP item.
#define ACCT_TEMPLATE_COLOR_NOT_DYE      1

// The longest bodies a reader takes, every width field at its most, with the
// kind and version before them: the decoders keep no more bytes than these.
static_assert(ACCOUNT_TEMPLATE_CODE_BYTES * 8 >= 8 + 2 + 2 * (4 + 2 * 3) + 4 + 4 +
                                                     ACCOUNT_TEMPLATE_ATTRIBS * (4 + 15 + 4) + 4 +
                                                     ACCOUNT_TEMPLATE_SKILLS * (8 + 15),
              "a skill body fits the decoders' bytes");
static_assert(ACCOUNT_TEMPLATE_CODE_BYTES * 8 >=
                  8 + 4 + 4 + 3 +
                      ACCOUNT_TEMPLATE_EQUIP_ITEMS * (3 + 15 + 2 + 4 + ACCOUNT_TEMPLATE_EQUIP_UPGRADES * 15),
              "an equipment body fits the decoders' bytes");

static constexpr char s_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(sizeof(s_alphabet) == 64 + 1, "one character per 6-bit value");

//============================================================================
// Text
//============================================================================
// The alphabet's value of each 8-bit character; 0xFF for the characters that end a code.
struct AcctTemplateValueTable {
    u8 value[256];
    constexpr AcctTemplateValueTable() : value() {
        for (unsigned ch = 0; ch < 256; ++ch)
            value[ch] = 0xFF;
        for (unsigned v = 0; v < 64; ++v)
            value[(u8)s_alphabet[v]] = (u8)v;
    }
};
static constexpr AcctTemplateValueTable s_alphabetValue;

// Bytes as 6-bit values, least significant bit first, the last value zero-padded.
static void AcctTemplateEncodeText (const u8 * bytes, unsigned count, wchar_t * code, unsigned chars) {
    u32      rack     = 0;
    unsigned rackBits = 0;
    unsigned at       = 0;
    unsigned out      = 0;
    for (;;) {
        if (rackBits < 6 && at < count) {
            rack |= (u32)bytes[at++] << rackBits;
            rackBits += 8;
        }
        if (!rackBits)
            break;
        ASSERT(out + 1 < chars);
        code[out++] = (wchar_t)s_alphabet[rack & 63];
        rack >>= 6;
        rackBits = rackBits > 6 ? rackBits - 6 : 0;
    }
    code[out] = 0;
}

// Text to bytes over 8-bit or wide characters; a wide character past 8 bits
// is none of the alphabet's and ends the code, as a terminator does.
template <class Char>
static unsigned AcctTemplateDecodeChars (const Char * text, unsigned chars, u8 * bytes, unsigned bytesMax) {
    u32      rack     = 0;
    unsigned rackBits = 0;
    unsigned count    = 0;
    for (unsigned i = 0; i < chars && count < bytesMax; ++i) {
        unsigned ch = (unsigned)(std::make_unsigned_t<Char>)text[i];
        if (ch > 0xFF || s_alphabetValue.value[ch] == 0xFF)
            break;
        rack |= (u32)s_alphabetValue.value[ch] << rackBits;
        rackBits += 6;
        if (rackBits >= 8) {
            bytes[count++] = (u8)rack;
            rack >>= 8;
            rackBits -= 8;
        }
    }
    if (rackBits && count < bytesMax)
        bytes[count++] = (u8)rack;
    return count;
}

unsigned AcctTemplateDecodeText (const char * text, unsigned chars, u8 * bytes, unsigned bytesMax) {
    ASSERT(text || !chars);
    ASSERT(bytes || !bytesMax);
    return AcctTemplateDecodeChars(text, chars, bytes, bytesMax);
}

// A terminated wide text's code as bytes: its terminator ends it, and so do
// the bytes the readers can use.
static unsigned AcctTemplateDecodeWide (const wchar_t * code, u8 * bytes, unsigned bytesMax) {
    return AcctTemplateDecodeChars(code, UINT_MAX, bytes, bytesMax);
}

//============================================================================
// Widths
//============================================================================
// Bits needed to write the value, at least 1.
static unsigned AcctTemplateBitCount (u32 value) {
    return MathHighBitPos(value) + 1;
}

// The width field of ids written in baseBits plus it: the bits the largest
// of the values needs beyond baseBits.
static unsigned AcctTemplateWidthStep (const u32 * values, unsigned count, unsigned baseBits) {
    u32 largest = 0;
    for (unsigned index = 0; index < count; ++index) {
        if (values[index] > largest)
            largest = values[index];
    }
    unsigned bits = AcctTemplateBitCount(largest);
    return bits > baseBits ? bits - baseBits : 0;
}

//============================================================================
// Skills
//============================================================================
static void AcctTemplateWriteSkills (BitWriter * writer, const AccountTemplateSkillData & data) {
    BitWriterWriteValue(writer, ACCT_TEMPLATE_KIND_BITS, ACCT_TEMPLATE_KIND_SKILL);
    BitWriterWriteValue(writer, ACCT_TEMPLATE_VERSION_BITS, ACCT_TEMPLATE_VERSION);

    // Professions: 4 bits, 2 more per step of the width field.
    u32      profMax          = data.profPrimary > data.profSecondary ? data.profPrimary : data.profSecondary;
    unsigned bitCountEncoding = AcctTemplateBitCount(profMax ? profMax : 1);
    bitCountEncoding          = bitCountEncoding <= 4 ? 0 : (bitCountEncoding - 3) / 2;
    ASSERT(bitCountEncoding < 4);
    ASSERT(data.profPrimary < CHAR_PROFESSIONS);
    ASSERT(data.profSecondary < CHAR_PROFESSIONS);
    BitWriterWriteValue(writer, 2, bitCountEncoding);
    BitWriterWriteValue(writer, 4 + 2 * bitCountEncoding, data.profPrimary);
    BitWriterWriteValue(writer, 4 + 2 * bitCountEncoding, data.profSecondary);

    // Attributes: ids in 4 bits plus the width field, points in 4.
    ASSERT(data.attribCount < arrsize(data.attrib));
    ASSERT(data.attribCount < 16);
    BitWriterWriteValue(writer, 4, data.attribCount);
    bitCountEncoding = AcctTemplateWidthStep(data.attrib, data.attribCount, 4);
    ASSERT(bitCountEncoding < 16);
    BitWriterWriteValue(writer, 4, bitCountEncoding);
    for (unsigned index = 0; index < data.attribCount; ++index) {
        ASSERT(data.attrib[index] < CHAR_ATTRIBS);
        ASSERT(data.attribValue[index] <= 12);
        BitWriterWriteValue(writer, bitCountEncoding + 4, data.attrib[index]);
        BitWriterWriteValue(writer, 4, data.attribValue[index]);
    }

    // Skills: 8 bits plus the width field.
    bitCountEncoding = AcctTemplateWidthStep(data.skill, arrsize(data.skill), 8);
    ASSERT(bitCountEncoding < 16);
    BitWriterWriteValue(writer, 4, bitCountEncoding);
    for (unsigned index = 0; index < arrsize(data.skill); ++index) {
        ASSERT(data.skill[index] < SKILLS);
        BitWriterWriteValue(writer, bitCountEncoding + 8, data.skill[index]);
    }
    BitWriterFlush(writer);
}

// An attribute entry fits the build: its profession is one of the two, and a
// profession's primary attribute comes only with that profession as primary.
static bool AcctTemplateAttribFits (u32 attrib, u32 primary, u32 secondary) {
    u32 profession = ConstAttribGetProfession(attrib);
    if (profession == CHAR_ATTRIB_PROFESSION_NONE)
        return false;
    if (profession != primary && profession != secondary)
        return false;
    return !ConstAttribIsPrimary(attrib) || profession == primary;
}

// Only skills whose template flag is this may stand in a template.
#define ACCT_TEMPLATE_SKILL_FLAG_ALLOWED 1

// A skill may stand in a template of the two professions; a stored
// template's reader leaves the template flag to its caller.
static bool AcctTemplateSkillFits (u32 skill, u32 primary, u32 secondary, bool needTemplateFlag) {
    if (skill >= SKILLS)
        return false;
    const ConstSkill * record = ConstSkillGet(skill);
    if (needTemplateFlag && record->templateFlag != ACCT_TEMPLATE_SKILL_FLAG_ALLOWED)
        return false;
    return !record->profession || record->profession == primary || record->profession == secondary;
}

static bool AcctTemplateReadSkillBody (BitReader * reader, AccountTemplateSkillData * data, bool needTemplateFlag) {
    ASSERT(reader);
    ASSERT(data);
    // The whole body is read even after a check failed; only the table
    // look-ups stop, since they need ids already found good.
    bool valid = true;

    unsigned profBits   = 4 + 2 * BitReaderRead(reader, 2);
    data->profPrimary   = BitReaderRead(reader, profBits);
    data->profSecondary = BitReaderRead(reader, profBits);
    if (!data->profPrimary || data->profPrimary >= CHAR_PROFESSIONS || data->profSecondary >= CHAR_PROFESSIONS)
        valid = false;

    u32 count         = BitReaderRead(reader, 4);
    data->attribCount = count;
    if (count >= arrsize(data->attrib)) {
        valid = false;
        count = arrsize(data->attrib);
    }
    unsigned attribBits = 4 + BitReaderRead(reader, 4);
    for (unsigned index = 0; index < count; ++index) {
        data->attrib[index]      = BitReaderRead(reader, attribBits);
        data->attribValue[index] = BitReaderRead(reader, 4);
        if (data->attribValue[index] > ACCT_TEMPLATE_ATTRIB_POINTS_MAX || data->attrib[index] >= CHAR_ATTRIBS)
            valid = false;
        if (valid && !AcctTemplateAttribFits(data->attrib[index], data->profPrimary, data->profSecondary))
            valid = false;
    }

    unsigned skillBits = 8 + BitReaderRead(reader, 4);
    for (unsigned index = 0; index < arrsize(data->skill); ++index) {
        data->skill[index] = BitReaderRead(reader, skillBits);
        if (valid && data->skill[index] &&
            !AcctTemplateSkillFits(data->skill[index], data->profPrimary, data->profSecondary, needTemplateFlag))
            valid = false;
    }
    return valid && !reader->m_error;
}

bool AcctTemplateReadSkills (BitReader * reader, AccountTemplateSkillData * data) {
    return AcctTemplateReadSkillBody(reader, data, true);
}

//============================================================================
// Equipment
//============================================================================
static void AcctTemplateWriteEquipment (BitWriter * writer, const AccountTemplateEquipData & data) {
    BitWriterWriteValue(writer, ACCT_TEMPLATE_KIND_BITS, ACCT_TEMPLATE_KIND_EQUIP);
    BitWriterWriteValue(writer, ACCT_TEMPLATE_VERSION_BITS, ACCT_TEMPLATE_VERSION);
    unsigned bitCountPvpItemIndex = AcctTemplateBitCount(ITEM_PVP_ITEM_COUNT + 1);
    unsigned bitCountUnlockId     = AcctTemplateBitCount(ITEM_PVP_UNLOCK_COUNT + 1);
    ASSERT(bitCountPvpItemIndex < 16);
    ASSERT(bitCountUnlockId < 16);
    BitWriterWriteValue(writer, 4, bitCountPvpItemIndex);
    BitWriterWriteValue(writer, 4, bitCountUnlockId);

    ASSERT(data.itemCount <= arrsize(data.item));
    BitWriterWriteValue(writer, ACCT_TEMPLATE_EQUIP_COUNT_BITS, data.itemCount);
    for (unsigned index = 0; index < data.itemCount; ++index) {
        const AccountTemplateEquipItem & item = data.item[index];
        ASSERT(item.equipSlot < ACCT_TEMPLATE_EQUIP_SLOTS);
        ASSERT(item.pvpItem < ITEM_PVP_ITEM_COUNT);
        ASSERT(item.upgradeCount <= arrsize(item.unlock));
        ASSERT(item.color <= ACCT_TEMPLATE_COLOR_MAX && item.color != ACCT_TEMPLATE_COLOR_NOT_DYE);
        BitWriterWriteValue(writer, ACCT_TEMPLATE_EQUIP_SLOT_BITS, item.equipSlot);
        BitWriterWriteValue(writer, bitCountPvpItemIndex, item.pvpItem);
        BitWriterWriteValue(writer, ACCT_TEMPLATE_EQUIP_UPGRADE_BITS, item.upgradeCount);
        BitWriterWriteValue(writer, ACCT_TEMPLATE_EQUIP_COLOR_BITS, item.color);
        for (unsigned upgrade = 0; upgrade < item.upgradeCount; ++upgrade) {
            ASSERT(item.unlock[upgrade] < ITEM_PVP_UNLOCK_COUNT);
            BitWriterWriteValue(writer, bitCountUnlockId, item.unlock[upgrade]);
        }
    }
    BitWriterFlush(writer);
}

bool AcctTemplateReadEquipment (BitReader * reader, AccountTemplateEquipData * data) {
    ASSERT(reader);
    ASSERT(data);
    bool     valid      = true;
    unsigned indexBits  = BitReaderRead(reader, 4);
    unsigned unlockBits = BitReaderRead(reader, 4);
    // Three bits never count past the seven items.
    data->itemCount = BitReaderRead(reader, ACCT_TEMPLATE_EQUIP_COUNT_BITS);
    static_assert((1 << ACCT_TEMPLATE_EQUIP_COUNT_BITS) == ACCOUNT_TEMPLATE_EQUIP_ITEMS + 1, "item count width");
    for (unsigned index = 0; index < data->itemCount; ++index) {
        AccountTemplateEquipItem & item = data->item[index];
        item.equipSlot                  = BitReaderRead(reader, ACCT_TEMPLATE_EQUIP_SLOT_BITS);
        item.pvpItem                    = BitReaderRead(reader, indexBits);
        item.upgradeCount               = BitReaderRead(reader, ACCT_TEMPLATE_EQUIP_UPGRADE_BITS);
        item.color                      = BitReaderRead(reader, ACCT_TEMPLATE_EQUIP_COLOR_BITS);
        static_assert((1 << ACCT_TEMPLATE_EQUIP_UPGRADE_BITS) == ACCOUNT_TEMPLATE_EQUIP_UPGRADES + 1, "upgrade width");
        if (item.pvpItem >= ITEM_PVP_ITEM_COUNT || item.color > ACCT_TEMPLATE_COLOR_MAX ||
            item.color == ACCT_TEMPLATE_COLOR_NOT_DYE)
            valid = false;
        for (unsigned upgrade = 0; upgrade < item.upgradeCount; ++upgrade) {
            item.unlock[upgrade] = BitReaderRead(reader, unlockBits);
            if (item.unlock[upgrade] >= ITEM_PVP_UNLOCK_COUNT)
                valid = false;
        }
    }
    return valid && !reader->m_error;
}

//============================================================================
// Codes
//============================================================================
// The writer's fields as bytes, then as text.
template <class Data>
static void AcctTemplateEncode (void (*write)(BitWriter *, const Data &), const Data & data, wchar_t * code,
                                unsigned chars) {
    ASSERT(code);
    ASSERT(chars >= ACCOUNT_TEMPLATE_CODE_CHARS);
    TArray<u8> bytes;
    bytes.SetAllocCount(ACCOUNT_TEMPLATE_CODE_BYTES, 0);
    BitWriter writer;
    BitIoInit(&writer, &bytes);
    write(&writer, data);
    AcctTemplateEncodeText(bytes.Data(), bytes.Count(), code, chars);
}

void AccountCliTemplateEncodeSkills (const AccountTemplateSkillData * skillData, wchar_t * code, unsigned chars) {
    ASSERT(skillData);
    AcctTemplateEncode(AcctTemplateWriteSkills, *skillData, code, chars);
}

void AccountCliTemplateEncodeEquipment (const AccountTemplateEquipData * equipData, wchar_t * code, unsigned chars) {
    ASSERT(equipData);
    AcctTemplateEncode(AcctTemplateWriteEquipment, *equipData, code, chars);
}

// A code's kind, and its version when the kind is one; returns the kind, or
// the first value of a code without them.
static u32 AcctTemplateReadHeader (BitReader * reader, bool * versionOk) {
    u32 kind   = BitReaderRead(reader, ACCT_TEMPLATE_KIND_BITS);
    *versionOk = true;
    if (kind == ACCT_TEMPLATE_KIND_SKILL || kind == ACCT_TEMPLATE_KIND_EQUIP)
        *versionOk = BitReaderRead(reader, ACCT_TEMPLATE_VERSION_BITS) == ACCT_TEMPLATE_VERSION;
    return kind;
}

// The code's bytes into the reader, then its header.
static u32 AcctTemplateOpen (const wchar_t * code, u8 (&bytes)[ACCOUNT_TEMPLATE_CODE_BYTES], BitReader * reader,
                             bool * versionOk) {
    ByteReaderInitBytes(reader, bytes, AcctTemplateDecodeWide(code, bytes, arrsize(bytes)));
    return AcctTemplateReadHeader(reader, versionOk);
}

// A decoder of one kind: the other kind and other versions are refused, then
// the body decides. A refusal is logged and leaves the data zero.
template <class Data>
static unsigned AcctTemplateDecode (const char * op, const wchar_t * code, u32 otherKind,
                                    bool (*readBody)(BitReader *, Data *), Data * data, unsigned * error) {
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    MemZero(data, sizeof(*data));
    u8        bytes[ACCOUNT_TEMPLATE_CODE_BYTES];
    BitReader reader;
    bool      versionOk;
    u32       kind = AcctTemplateOpen(code, bytes, &reader, &versionOk);
    if (kind != otherKind && versionOk && readBody(&reader, data))
        return 1;

    LogPrint(LOG_ERROR, "%s: not a valid template code of its kind (first value %u)", op, kind);
    MemZero(data, sizeof(*data));
    *error = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
    return 0;
}

unsigned AccountCliTemplateDecodeSkills (const wchar_t * code, AccountTemplateSkillData * skillData, unsigned * error) {
    ASSERT(code);
    ASSERT(skillData);
    ASSERT(error);
    return AcctTemplateDecode("AccountCliTemplateDecodeSkills", code, ACCT_TEMPLATE_KIND_EQUIP, AcctTemplateReadSkills,
                              skillData, error);
}

unsigned AccountCliTemplateDecodeEquipment (const wchar_t * code, AccountTemplateEquipData * equipData,
                                            unsigned * error) {
    ASSERT(code);
    ASSERT(equipData);
    ASSERT(error);
    return AcctTemplateDecode("AccountCliTemplateDecodeEquipment", code, ACCT_TEMPLATE_KIND_SKILL,
                              AcctTemplateReadEquipment, equipData, error);
}

unsigned AcctTemplateReadAny (const wchar_t * code) {
    ASSERT(code);
    u8        bytes[ACCOUNT_TEMPLATE_CODE_BYTES];
    BitReader reader;
    bool      versionOk;
    u32       kind = AcctTemplateOpen(code, bytes, &reader, &versionOk);
    if (!versionOk)
        return ACCOUNT_TEMPLATE_TYPES;
    if (kind == ACCT_TEMPLATE_KIND_EQUIP || kind == ACCT_TEMPLATE_BARE_EQUIP) {
        AccountTemplateEquipData equip;
        MemZero(&equip, sizeof(equip));
        return AcctTemplateReadEquipment(&reader, &equip) ? ACCOUNT_TEMPLATE_TYPE_EQUIP : ACCOUNT_TEMPLATE_TYPES;
    }
    AccountTemplateSkillData skills;
    MemZero(&skills, sizeof(skills));
    return AcctTemplateReadSkills(&reader, &skills) ? ACCOUNT_TEMPLATE_TYPE_SKILL : ACCOUNT_TEMPLATE_TYPES;
}

bool AcctTemplateReadStored (unsigned kind, const char * text, unsigned chars, void * data) {
    ASSERT(kind < ACCOUNT_TEMPLATE_TYPES);
    ASSERT(data);
    u8        bytes[ACCOUNT_TEMPLATE_CODE_BYTES];
    BitReader reader;
    bool      versionOk;
    ByteReaderInitBytes(&reader, bytes, AcctTemplateDecodeText(text, chars, bytes, arrsize(bytes)));
    u32 first = AcctTemplateReadHeader(&reader, &versionOk);
    if (kind == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        AccountTemplateSkillData * skills = (AccountTemplateSkillData *)data;
        MemZero(skills, sizeof(*skills));
        if (first != ACCT_TEMPLATE_KIND_EQUIP && versionOk && AcctTemplateReadSkillBody(&reader, skills, false)) {
            for (u32 & skill : skills->skill) {
                if (skill && ConstSkillGet(skill)->templateFlag != ACCT_TEMPLATE_SKILL_FLAG_ALLOWED)
                    skill = 0;
            }
            return true;
        }
        MemZero(skills, sizeof(*skills));
        return false;
    }
    AccountTemplateEquipData * equip = (AccountTemplateEquipData *)data;
    MemZero(equip, sizeof(*equip));
    if (first != ACCT_TEMPLATE_KIND_SKILL && versionOk && AcctTemplateReadEquipment(&reader, equip))
        return true;
    MemZero(equip, sizeof(*equip));
    return false;
}

//============================================================================
// Secondary profession
//============================================================================
unsigned AccountCliTemplateUsesSecondary (const AccountTemplateSkillData * data) {
    ASSERT(data);
    if (!data->profSecondary)
        return 0;
    ASSERT(data->attribCount <= arrsize(data->attrib));
    for (unsigned index = 0; index < data->attribCount; ++index) {
        if (ConstAttribGetProfession(data->attrib[index]) == data->profSecondary)
            return 1;
    }
    for (unsigned index = 0; index < arrsize(data->skill); ++index) {
        if (data->skill[index] && ConstSkillGet(data->skill[index])->profession == data->profSecondary)
            return 1;
    }
    return 0;
}

void AccountCliTemplateClearUnusedSecondary (AccountTemplateSkillData * data) {
    ASSERT(data);
    if (!AccountCliTemplateUsesSecondary(data))
        data->profSecondary = 0;
}
