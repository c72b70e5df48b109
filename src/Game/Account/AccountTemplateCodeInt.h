// AccountTemplateCodeInt: the steps of the template codes that the template files share: text to bytes, the bodies' readers and the kind detection of imports.
#pragma once

#include "Base/Services/BitStream.h"
#include "Game/Account/AccountTemplateCode.h"

// The bytes of a code any reader can take: the longest body read (a skill
// body with every width at its 4-bit maximum and twelve attributes, or an
// equipment body with seven items of three upgrades at the widest widths)
// with its kind and version is 502 bits. Text past these bytes is never read,
// so a longer text is cut here rather than stored.
#define ACCOUNT_TEMPLATE_CODE_BYTES 64

// The text's code characters as bytes, 6 bits per character, least
// significant first, the last partial byte zero-padded, into bytes (at most
// bytesMax); stops at the first character outside the alphabet or after chars
// characters. Returns the byte count.
unsigned AcctTemplateDecodeText (const char * text, unsigned chars, u8 * bytes, unsigned bytesMax);

// Read a body (after a code's kind and version) into data, checking it as it
// goes; true when every check held and no read went past the end. On false
// the data is partly filled: callers clear it.
bool AcctTemplateReadSkills (BitReader * reader, AccountTemplateSkillData * data);
bool AcctTemplateReadEquipment (BitReader * reader, AccountTemplateEquipData * data);

// The kind of a valid code (ACCOUNT_TEMPLATE_TYPE_SKILL or _EQUIP), or
// ACCOUNT_TEMPLATE_TYPES when the text holds no valid code. Codes without kind
// and version are taken too: a first 4-bit value of 1 starts an equipment
// body, any other a skill body.
unsigned AcctTemplateReadAny (const wchar_t * code);

// A stored template's text (8-bit characters, chars of them; it ends at the
// first character outside the alphabet) as data of the kind
// (AccountTemplateSkillData or AccountTemplateEquipData): a code of the kind,
// or a body without kind and version, read and checked as the decoders do,
// except that a skill that may not stand in a template is let through and
// its hot key emptied. False, with the data zero, when it holds no such code.
bool AcctTemplateReadStored (unsigned kind, const char * text, unsigned chars, void * data);
