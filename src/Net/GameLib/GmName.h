// GmName: the rules a character name or an e-mail address must meet before it goes to a server.
#pragma once

#include "Base/Rtl/Types.h"

// Every check copies its source into the destination and writes '#' where a
// character is refused there, so the screens can show the user where the
// problem lies; broken rules come back as bits or small codes.

//============================================================================
// Name modes: the script family a name is written in
//============================================================================
enum {
    NAME_MODE_CHS     = 0,  // simplified-Chinese ideographs
    NAME_MODE_CHT     = 1,  // traditional-Chinese ideographs
    NAME_MODE_ENGLISH = 2,  // Latin letters
    NAME_MODE_JPN     = 3,  // ideographs and kana
    NAME_MODE_HANGUL  = 4,  // Hangul syllables
    NAME_MODES        = 5,
};

// Rule bits of a mode (GmNameGetRules). The length limits hold whatever the
// first three say; the validators only insist that they are present.
enum {
    NAME_RULE_FLAG_MAXIMUM_CHARS    = 0x01,
    NAME_RULE_FLAG_MINIMUM_CHARS    = 0x02,
    NAME_RULE_FLAG_NATIVE_SCRIPT    = 0x04,  // at least one character of the mode's own script
    NAME_RULE_FLAG_MULTIPLE_WORDS   = 0x08,
    NAME_RULE_FLAG_NO_FOREIGN_CHARS = 0x10,
    NAME_RULE_FLAG_NO_DIGITS        = 0x20,  // Hangul; the other modes refuse digits always
    NAME_RULE_FLAG_NO_SPACES        = 0x40,  // English and Hangul; the others refuse spaces always
};
#define NAME_RULE_FLAGS_CHS_FORCE     0x73
#define NAME_RULE_FLAGS_CHT_FORCE     0x73
#define NAME_RULE_FLAGS_ENGLISH_FORCE 0x33
#define NAME_RULE_FLAGS_JPN_FORCE     0x73
#define NAME_RULE_FLAGS_HANGUL_ANY    0x13

// Result bits of a name check (failedRuleFlags); 0 is a valid name.
enum {
    NAME_FAIL_TOO_LONG     = 0x01,  // or not terminated within the destination
    NAME_FAIL_TOO_SHORT    = 0x02,
    NAME_FAIL_NO_SCRIPT    = 0x04,  // empty, or none of the mode's own script
    NAME_FAIL_ONE_WORD     = 0x08,  // English: empty or a single word
    NAME_FAIL_REFUSED      = 0x10,  // a refused character or sequence, a bad last character
    NAME_FAIL_DIGIT        = 0x20,
    NAME_FAIL_SPACE        = 0x40,
};

// Codes of the e-mail check and the name tidy-up.
enum {
    GM_NAME_OK         = 0,
    GM_NAME_INCOMPLETE = 27,  // incomplete or too short
    GM_NAME_REFUSED    = 28,  // a refused character or sequence
    GM_NAME_TOO_LONG   = 30,
};

// Validates src into dst with the mode's rules, its minimum and its first
// maximum. vacantEnglishCount receives how many single-width characters
// would still fit. True when failedRuleFlags is 0.
bool GmNameValidate (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned * failedRuleFlags,
                     unsigned * vacantEnglishCount, unsigned nameMode);
// The same with the mode's second (longer) maximum.
bool GmNameValidate2 (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned * failedRuleFlags,
                      unsigned * vacantEnglishCount, unsigned nameMode);
// Short names of 2 to 4 characters in any mode: no spaces, no digits,
// capitals anywhere, ideographs and kana counting one each.
bool GmNameValidate3 (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned * failedRuleFlags,
                      unsigned * vacantEnglishCount, unsigned nameMode);

// The mode tables; an unknown mode gives rules 0 and limits 0.
u32  GmNameGetRules (unsigned nameMode);
u32  GmNameGetRulesAlt (unsigned nameMode);
void GmNameGetLengthLimits (unsigned nameMode, unsigned * cchMin, unsigned * cchMax);
void GmNameGetLengthLimits2 (unsigned nameMode, unsigned * cchMin, unsigned * cchMax);
void GmNameGetLengthLimits3 (unsigned nameMode, unsigned * cchMin, unsigned * cchMax);

// The name modes a region offers, its own first; an unknown region reads as 0.
const unsigned * GmNameGetModeList (unsigned region, unsigned * nameModeCount);
// Only the region's own mode.
const unsigned * GmNameGetModeList2 (unsigned region, unsigned * nameModeCount);

// Tidies a name in place: outer white space dropped, inner runs made one
// space, each word capitalised (ASCII letters only). GM_NAME_INCOMPLETE when
// fewer than 2 characters other than those spaces remain, else GM_NAME_OK.
unsigned GmNameNormalize (wchar_t * name);

//============================================================================
// E-mail addresses
//============================================================================
enum {
    GM_EMAIL_FLAG_NO_DOMAIN_DOT = 0x02,  // "*@*" rather than "*@*.*"
    GM_EMAIL_FLAG_DOMAIN_LOGIN  = 0x04,  // domain\user: '\' reads as '@', ';' allowed
};

// Copies src folded to lower case and checks it; GM_NAME_OK,
// GM_NAME_INCOMPLETE, GM_NAME_REFUSED or GM_NAME_TOO_LONG (cut to fit).
unsigned GmNameValidateEmail (wchar_t * dst, const wchar_t * src, unsigned cchMaxDst, unsigned flags);
// The characters an address may hold (after folding to lower case).
bool     GmNameIsValidChar (wchar_t ch, unsigned flags);
