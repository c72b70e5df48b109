// CmdParser: parsing a command line against a table of options and arguments, with response files.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

//============================================================================
// The type word of an argument definition
//============================================================================
enum {
    // Bits 0..7: how the argument is given.
    CMD_ARG_NAMED      = 0x00,      // an option written as -name or /name
    CMD_ARG_OPTIONAL   = 0x01,      // a positional argument that may be left out
    CMD_ARG_REQUIRED   = 0x02,      // a positional argument that must be given
    CMD_ARG_POS_MASK   = 0xFF,

    // Bits 8..15: the type of the value.
    CMD_TYPE_SWITCH    = 0x000,     // 0 or 1
    CMD_TYPE_FLOAT     = 0x100,     // single-precision float, its bits in the value word
    CMD_TYPE_INT       = 0x200,     // signed, base 0 (decimal, 0x hexadecimal, leading 0 octal)
    CMD_TYPE_STRING    = 0x300,     // text owned by the parser; the empty text until given
    CMD_TYPE_UNSIGNED  = 0x400,     // unsigned, base 0
    CMD_TYPE_MASK      = 0xFF00,

    CMD_SWITCH_ON      = 1 << 17,   // a switch's value before parsing; the bare option clears it
    CMD_CASE_SENSITIVE = 1 << 24,   // the name matches only in the case written
};

// A positional argument has no name; a named option's name is written
// without its leading '-' or '/'. The parser keeps the name pointer, so the
// text must outlive the parser.
struct CmdArgDef {
    u32             flags;
    const wchar_t * name;
    u32             id;
};

//============================================================================
// Problems reported while parsing. Only the invalid file and the missing or
// surplus arguments make the parse fail; the others are warnings.
//============================================================================
enum {
    CMD_ERR_INVALID_ARG   = 0,  // "Invalid argument: %s" (the unknown name)
    CMD_ERR_INVALID_FILE  = 1,  // "Invalid file: %s" (a response file that cannot be used)
    CMD_ERR_INVALID_VALUE = 2,  // "Argument %s invalid value: %s"
    CMD_ERR_TOO_FEW       = 3,  // "Too few arguments"
    CMD_ERR_TOO_MANY      = 4,  // "Too many arguments: %s"
};

// Response files larger than this are refused as invalid.
#define CMD_MAX_FILE_BYTES  (1u << 20)
// Response files naming response files nest at most this deep, so that a
// file naming itself ends.
#define CMD_MAX_FILE_DEPTH  8

// The parser behind the handle has the access key HANDLE_KEY('c','m','d','d');
// HandleClose releases it together with its strings.
typedef HandleRec * HCmdParser;

// Receives a token left over when every positional argument has its value;
// true accepts it, false makes it a "Too many arguments" failure.
typedef bool (*CmdExtraArgProc)(const wchar_t * arg, void * param);

// message: the formatted text; arg: the name or token concerned (null for
// CMD_ERR_TOO_FEW); value: the rejected value text (CMD_ERR_INVALID_VALUE
// only, otherwise null).
typedef void (*CmdErrorProc)(const wchar_t * message, unsigned code, const wchar_t * arg,
                             const wchar_t * value, void * param);

HCmdParser CmdParserCreate (const CmdArgDef * defs, unsigned count);

// A null command line parses the process's own without the program's name.
// Either procedure may be null. True on success.
bool CmdParse (HCmdParser parser, CmdExtraArgProc extraProc, CmdErrorProc errorProc,
               const wchar_t * cmdLine, void * param);

// The value word of the argument with the id: a switch's 0 or 1, a number
// (its 32 bits, zero-extended), a float's bits, or the address of the text
// (valid until the argument is given again or the parser is closed).
uintptr_t CmdGetArgValue (HCmdParser parser, unsigned id);

// The program's option whose value is never shown: a command line is logged
// or reported only through CmdMaskSecret with this name.
#define CMD_SECRET_OPTION L"password"

// A copy of a command line (or one token of it) fit to be shown or written:
// in every option token that holds `secretName` (compared without case; the
// password's option), whatever follows the name, and the next token when the
// value stands there, reads "***". Everything else is copied as it is; the
// copy is cut to destChars and always terminated.
void CmdMaskSecret (wchar_t * dest, unsigned destChars, const wchar_t * cmdLine, const wchar_t * secretName);
