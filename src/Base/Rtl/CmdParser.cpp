// CmdParser: parsing a command line against a table of options and arguments, with response files.
#include "Base/Rtl/CmdParser.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <string.h>

static const u32 CMD_PARSER_KEY = HANDLE_KEY('c', 'm', 'd', 'd');

static const unsigned NO_INDEX = 0xFFFFFFFF;

// Tokens end at these; the double quote is among them so that it opens a
// quoted token in which the others are ordinary characters.
static const wchar_t s_tokenSeparators[] = L" \"\t\r\n\x1A";
// Option names end at these within a token.
static const wchar_t s_nameSeparators[] = L" \"\t\r\n-/=:+\x1A";

// The value of a string argument that was never given.
static const wchar_t s_emptyText[] = L"";

static const wchar_t * const s_messages[] = {
    L"Invalid argument: %s",            // CMD_ERR_INVALID_ARG
    L"Invalid file: %s",                // CMD_ERR_INVALID_FILE
    L"Argument %s invalid value: %s",   // CMD_ERR_INVALID_VALUE
    L"Too few arguments",               // CMD_ERR_TOO_FEW
    L"Too many arguments: %s",          // CMD_ERR_TOO_MANY
};

namespace {

struct CmdArgRec {
    u32             flags;
    const wchar_t * name;
    u32             id;
    uintptr_t       value;
    wchar_t *       owned;      // the string value, when one was given
    unsigned        nameLen;
    bool            seen;
};

struct ParseState {
    CmdExtraArgProc extraProc;
    CmdErrorProc    errorProc;
    void *          param;
    bool            result;
    bool            stop;       // a surplus argument ends the whole parse
};

class CCmdParser : public CRefObj {
public:
    ~CCmdParser () override;

    void       Init (const CmdArgDef * def, unsigned count);
    void       Parse (ParseState * state, const wchar_t * cmdLine);
    CmdArgRec * FindId (unsigned id);

private:
    void ParseLine (ParseState * state, const wchar_t * text, unsigned depth);
    void ParseToken (ParseState * state, const wchar_t * token, unsigned depth);
    void ParseOptions (ParseState * state, const wchar_t * token);
    void ParsePositional (ParseState * state, const wchar_t * token);
    void ParseFile (ParseState * state, const wchar_t * name, unsigned depth);
    unsigned FindName (const wchar_t * piece, unsigned pieceLen);
    void SetSwitch (CmdArgRec * rec, uintptr_t value);
    void SetValue (ParseState * state, CmdArgRec * rec, const wchar_t * text, size_t chars);

    TArray<CmdArgRec> m_args;
    TArray<unsigned>  m_positional;     // required ones first, each group in table order
    unsigned          m_required = 0;
    unsigned          m_posIndex = 0;   // positional values taken so far
    unsigned          m_waiting  = NO_INDEX;  // the option whose value is the next token
    TArray<unsigned>  m_idMap;          // record index by id, NO_INDEX for none
};

} // namespace

static bool IsNameSeparator (wchar_t ch) {
    return ch && StrChr(s_nameSeparators, ch);
}

static void Report (ParseState * state, unsigned code, const wchar_t * arg, const wchar_t * value) {
    if (!state->errorProc)
        return;
    // The message is cut to fit; the callback gets the full texts besides.
    const wchar_t * format = s_messages[code];
    size_t          chars  = (size_t)StrLen(format) + 256;
    TArray<wchar_t> message;
    message.SetCount((unsigned)chars);
    StrPrintf(message.Data(), chars, format, arg ? arg : L"", value ? value : L"");
    state->errorProc(message.Data(), code, arg, value, state->param);
}

// String values may be the password: the parser's own copies are wiped
// before their memory goes back to the heap.
static void FreeText (wchar_t * text) {
    if (!text)
        return;
    MemZeroSecure(text, (size_t)StrLen(text) * sizeof(wchar_t));
    MemFree(text);
}

// Scratch copies of tokens and values: the whole allocation, since a shorter
// text may stand where a longer one stood.
static void WipeText (TArray<wchar_t> * text) {
    MemZeroSecure(text->Data(), (size_t)text->Alloc() * sizeof(wchar_t));
}

// A terminated copy of part of a token.
static void CopyText (TArray<wchar_t> * dest, const wchar_t * text, size_t chars) {
    ASSERT(chars < MEM_MAX_ALLOC / sizeof(wchar_t));
    dest->SetCount((unsigned)chars + 1);
    memcpy(dest->Data(), text, chars * sizeof(wchar_t));
    (*dest)[(unsigned)chars] = 0;
}

//============================================================================
// CCmdParser
//============================================================================
CCmdParser::~CCmdParser () {
    for (CmdArgRec & rec : m_args)
        FreeText(rec.owned);
}

void CCmdParser::Init (const CmdArgDef * def, unsigned count) {
    m_args.SetCount(count);
    u64 highestId = 0;
    for (unsigned loop = 0; loop < count; ++loop) {
        bool flagged = !(def[loop].flags & CMD_ARG_POS_MASK);
        ASSERT(flagged || !def[loop].name);

        CmdArgRec & rec = m_args[loop];
        rec.flags   = def[loop].flags;
        rec.name    = def[loop].name;
        rec.id      = def[loop].id;
        rec.owned   = nullptr;
        rec.nameLen = rec.name ? StrLen(rec.name) : 0;
        rec.seen    = false;

        unsigned argType = rec.flags & CMD_TYPE_MASK;
        switch (argType) {
            case CMD_TYPE_SWITCH:
                rec.value = (rec.flags & CMD_SWITCH_ON) ? 1 : 0;
            break;
            case CMD_TYPE_STRING:
                rec.value = (uintptr_t)s_emptyText;
            break;
            case CMD_TYPE_FLOAT:
            case CMD_TYPE_INT:
            case CMD_TYPE_UNSIGNED:
                rec.value = 0;
            break;
            DEFAULT_FATAL(argType);
        }

        if (rec.id > highestId)
            highestId = rec.id;
    }

    for (unsigned loop = 0; loop < count; ++loop) {
        if ((m_args[loop].flags & CMD_ARG_POS_MASK) == CMD_ARG_REQUIRED) {
            m_positional.Add(loop);
            ++m_required;
        }
    }
    for (unsigned loop = 0; loop < count; ++loop) {
        u32 mark = m_args[loop].flags & CMD_ARG_POS_MASK;
        if (mark && mark != CMD_ARG_REQUIRED)
            m_positional.Add(loop);
    }

    // Small dense ids are looked up directly; sparse large ones fall back to
    // a search, so the map never grows beyond twice the table.
    u64 mapCount = count ? highestId + 1 : 0;
    if (mapCount > 2 * (u64)count)
        mapCount = 2 * (u64)count;
    m_idMap.SetCount((unsigned)mapCount);
    for (unsigned & index : m_idMap)
        index = NO_INDEX;
    // The first definition of an id wins, as it does in the search.
    for (unsigned loop = count; loop-- > 0;) {
        if (m_args[loop].id < mapCount)
            m_idMap[m_args[loop].id] = loop;
    }
}

CmdArgRec * CCmdParser::FindId (unsigned id) {
    if (id < m_idMap.Count()) {
        unsigned index = m_idMap[id];
        return index == NO_INDEX ? nullptr : &m_args[index];
    }
    for (CmdArgRec & rec : m_args) {
        if (rec.id == id)
            return &rec;
    }
    return nullptr;
}

// The longest name that begins the piece; a name that is the whole piece
// wins at once, and of equal lengths the later definition wins.
unsigned CCmdParser::FindName (const wchar_t * piece, unsigned pieceLen) {
    unsigned best    = NO_INDEX;
    unsigned bestLen = 0;
    for (unsigned index = 0; index < m_args.Count(); ++index) {
        const CmdArgRec & rec = m_args[index];
        if ((rec.flags & CMD_ARG_POS_MASK) || !rec.nameLen || rec.nameLen > pieceLen)
            continue;
        int cmp = (rec.flags & CMD_CASE_SENSITIVE) ? StrCmp(rec.name, piece, rec.nameLen)
                                                   : StrCmpI(rec.name, piece, rec.nameLen);
        if (cmp)
            continue;
        if (rec.nameLen == pieceLen)
            return index;
        if (rec.nameLen >= bestLen) {
            best    = index;
            bestLen = rec.nameLen;
        }
    }
    return best;
}

void CCmdParser::SetSwitch (CmdArgRec * rec, uintptr_t value) {
    rec->seen  = true;
    rec->value = value;
}

void CCmdParser::SetValue (ParseState * state, CmdArgRec * rec, const wchar_t * text, size_t chars) {
    TArray<wchar_t> copy;
    CopyText(&copy, text, chars);
    const wchar_t * value = copy.Data();
    const wchar_t * name  = rec->name ? rec->name : L"";
    wchar_t *       end   = nullptr;

    rec->seen = true;
    unsigned argType = rec->flags & CMD_TYPE_MASK;
    switch (argType) {
        case CMD_TYPE_SWITCH:
            if (!StrCmp(value, L"+"))
                rec->value = 1;
            else if (!StrCmp(value, L"-"))
                rec->value = 0;
            else
                Report(state, CMD_ERR_INVALID_VALUE, name, value);
        break;

        case CMD_TYPE_FLOAT: {
            float number = StrToFloat(value, &end);
            u32   bits;
            memcpy(&bits, &number, sizeof(bits));
            rec->value = bits;
        }
        break;

        case CMD_TYPE_INT:
            rec->value = (u32)StrToLong(value, &end, 0);
        break;

        case CMD_TYPE_UNSIGNED:
            rec->value = (u32)StrToUnsigned(value, &end, 0);
        break;

        case CMD_TYPE_STRING:
            FreeText(rec->owned);
            rec->owned = StrDup(value);
            rec->value = (uintptr_t)rec->owned;
        break;

        DEFAULT_FATAL(argType);
    }

    // The number read so far stays; only the warning tells of the rest.
    if (end && *end)
        Report(state, CMD_ERR_INVALID_VALUE, name, value);
    WipeText(&copy);
}

void CCmdParser::ParsePositional (ParseState * state, const wchar_t * token) {
    if (m_posIndex < m_positional.Count()) {
        CmdArgRec * rec = &m_args[m_positional[m_posIndex++]];
        SetValue(state, rec, token, StrLen(token));
        return;
    }
    if (state->extraProc && state->extraProc(token, state->param))
        return;
    Report(state, CMD_ERR_TOO_MANY, token, nullptr);
    state->result = false;
    state->stop   = true;
}

void CCmdParser::ParseOptions (ParseState * state, const wchar_t * token) {
    const wchar_t * cursor = token + 1;
    for (;;) {
        while (IsNameSeparator(*cursor))
            ++cursor;
        if (!*cursor)
            return;

        const wchar_t * piece    = cursor;
        unsigned        pieceLen = 0;
        while (piece[pieceLen] && !IsNameSeparator(piece[pieceLen]))
            ++pieceLen;

        // Switches may share a piece (-ab for -a -b): each match takes the
        // longest name, so the text left after a switch is matched on its own.
        for (;;) {
            unsigned index = FindName(piece, pieceLen);
            if (index == NO_INDEX) {
                TArray<wchar_t> unknown;
                CopyText(&unknown, piece, pieceLen);
                Report(state, CMD_ERR_INVALID_ARG, unknown.Data(), nullptr);
                ParsePositional(state, token);
                return;
            }

            CmdArgRec *     rec     = &m_args[index];
            const wchar_t * rest    = piece + rec->nameLen;
            unsigned        restLen = pieceLen - rec->nameLen;
            bool            isSwitch = (rec->flags & CMD_TYPE_MASK) == CMD_TYPE_SWITCH;
            uintptr_t       toggled  = (rec->flags & CMD_SWITCH_ON) ? 0 : 1;

            if (isSwitch && restLen) {
                SetSwitch(rec, toggled);
                piece    = rest;
                pieceLen = restLen;
                continue;
            }

            if (!isSwitch && restLen) {
                // -port6112: the rest of the piece is the value.
                SetValue(state, rec, rest, restLen);
                cursor = rest + restLen;
                break;
            }

            cursor = rest;
            if (*cursor == '=' || *cursor == ':') {
                const wchar_t * value = cursor + 1;
                // -name="a b" splits into the tokens -name= and a b: an
                // empty value after the mark is the next token.
                if (!isSwitch && !*value) {
                    m_waiting = index;
                    return;
                }
                SetValue(state, rec, value, StrLen(value));
                return;
            }

            if (isSwitch) {
                if (*cursor == '+') {
                    SetSwitch(rec, 1);
                    ++cursor;
                }
                else if (*cursor == '-') {
                    SetSwitch(rec, 0);
                    ++cursor;
                }
                else {
                    SetSwitch(rec, toggled);
                }
            }
            else {
                m_waiting = index;
            }
            break;
        }
    }
}

// A response file is always a file on disk. A name of two characters past
// the Latin range (`@日本`) would read as one of the archive's own paths, so
// a name that is not absolute is taken from the current folder explicitly.
static HFile OpenResponseFile (const wchar_t * name) {
    bool absolute = (name[0] == '\\' || name[0] == '/') || (name[0] && name[1] == ':');
    if (absolute)
        return FileOpen(name, FILE_OPEN_READ | FILE_OPEN_SHARE_READ, nullptr);
    static const wchar_t s_here[] = L".\\";
    size_t          chars = StrLen(name);
    TArray<wchar_t> local;
    local.SetCount((unsigned)(arrsize(s_here) - 1 + chars + 1));
    memcpy(local.Data(), s_here, (arrsize(s_here) - 1) * sizeof(wchar_t));
    memcpy(local.Data() + arrsize(s_here) - 1, name, (chars + 1) * sizeof(wchar_t));
    return FileOpen(local.Data(), FILE_OPEN_READ | FILE_OPEN_SHARE_READ, nullptr);
}

void CCmdParser::ParseFile (ParseState * state, const wchar_t * name, unsigned depth) {
    // Response files come from outside: anything wrong with one is reported,
    // never trusted. Names are logged through the wide formatter, which keeps
    // characters outside the code page.
    HFile      file  = nullptr;
    const u8 * data  = nullptr;
    unsigned   bytes = 0;
    bool       valid = false;
    if (depth >= CMD_MAX_FILE_DEPTH) {
        LogPrintW(LOG_ERROR, L"Command line: response file %s nested too deeply", name);
    }
    else if (!(file = OpenResponseFile(name))) {
        LogPrintW(LOG_ERROR, L"Command line: cannot open response file %s", name);
    }
    else {
        data = (const u8 *)FileRead(file, &bytes);
        if (bytes > CMD_MAX_FILE_BYTES)
            LogPrintW(LOG_ERROR, L"Command line: response file %s is too large", name);
        else if (bytes < 2 || data[0] != 0xFF || data[1] != 0xFE)
            LogPrintW(LOG_ERROR, L"Command line: response file %s is not UTF-16 text with a byte-order mark", name);
        else
            valid = true;
    }

    // Copied out so that the file closes before any nested file opens; an
    // odd last byte is no whole character.
    TArray<wchar_t> text;
    if (valid) {
        unsigned chars = (bytes - 2) / sizeof(wchar_t);
        text.SetCount(chars + 1);
        memcpy(text.Data(), data + 2, (size_t)chars * sizeof(wchar_t));
        text[chars] = 0;
    }
    if (data)
        FileReadRelease(file, data);
    if (file)
        HandleClose(file);

    if (!valid) {
        Report(state, CMD_ERR_INVALID_FILE, name, nullptr);
        state->result = false;
        return;
    }
    ParseLine(state, text.Data(), depth + 1);
    WipeText(&text);
}

void CCmdParser::ParseToken (ParseState * state, const wchar_t * token, unsigned depth) {
    if (m_waiting != NO_INDEX) {
        CmdArgRec * rec = &m_args[m_waiting];
        m_waiting       = NO_INDEX;
        SetValue(state, rec, token, StrLen(token));
    }
    else if (token[0] == '-' || token[0] == '/') {
        ParseOptions(state, token);
    }
    else if (token[0] == '@') {
        ParseFile(state, token + 1, depth);
    }
    else {
        ParsePositional(state, token);
    }
}

void CCmdParser::ParseLine (ParseState * state, const wchar_t * text, unsigned depth) {
    const wchar_t * cursor = text;
    TArray<wchar_t> token;
    while (!state->stop) {
        token.SetCount(0);
        if (!StrTokenizeQuoted(&cursor, &token, s_tokenSeparators))
            break;
        ParseToken(state, token.Data(), depth);
    }
    WipeText(&token);
}

void CCmdParser::Parse (ParseState * state, const wchar_t * cmdLine) {
    m_waiting  = NO_INDEX;
    m_posIndex = 0;
    ParseLine(state, cmdLine, 0);
    if (!state->stop && m_posIndex < m_required) {
        Report(state, CMD_ERR_TOO_FEW, nullptr, nullptr);
        state->result = false;
    }
}

//============================================================================
// Interface
//============================================================================
// The program's name, quoted or not, and the blanks after it.
static const wchar_t * SkipProgramName (const wchar_t * cmdLine) {
    if (!cmdLine)
        return L"";
    bool quoted = false;
    for (; *cmdLine; ++cmdLine) {
        if (*cmdLine == '"')
            quoted = !quoted;
        else if (!quoted && (*cmdLine == ' ' || *cmdLine == '\t'))
            break;
    }
    while (*cmdLine == ' ' || *cmdLine == '\t')
        ++cmdLine;
    return cmdLine;
}

static CCmdParser * GetParser (HCmdParser parser) {
    CCmdParser * ptr = static_cast<CCmdParser *>(HandleGetObject(parser, CMD_PARSER_KEY));
    ASSERT(ptr);
    return ptr;
}

HCmdParser CmdParserCreate (const CmdArgDef * defs, unsigned count) {
    ASSERT(defs || !count);
    CCmdParser * ptr = new CCmdParser;
    ptr->Init(defs, count);
    return HandleCreate(ptr, "HCmdParser", CMD_PARSER_KEY, nullptr, nullptr);
}

bool CmdParse (HCmdParser parser, CmdExtraArgProc extraProc, CmdErrorProc errorProc,
               const wchar_t * cmdLine, void * param) {
    CCmdParser * ptr = GetParser(parser);
    if (!cmdLine)
        cmdLine = SkipProgramName(OsGetCommandLine());
    ParseState state = { extraProc, errorProc, param, true, false };
    ptr->Parse(&state, cmdLine);
    return state.result;
}

uintptr_t CmdGetArgValue (HCmdParser parser, unsigned id) {
    CCmdParser * ptr = GetParser(parser);
    CmdArgRec *  arg = ptr->FindId(id);
    ASSERT(arg);
    return arg->value;
}

//============================================================================
// Command lines fit to be shown
//============================================================================
namespace {

struct MaskOut {
    wchar_t * dest;
    unsigned  chars;
    unsigned  used;

    void Put (const wchar_t * text, size_t count) {
        for (size_t i = 0; i < count && used + 1 < chars; ++i)
            dest[used++] = text[i];
        dest[used] = 0;
    }
};

} // namespace

static bool IsBlank (wchar_t ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// Where `name` first stands in the text, compared without case; null for nowhere.
static const wchar_t * FindNameI (const wchar_t * text, size_t textChars, const wchar_t * name) {
    size_t nameChars = StrLen(name);
    if (!nameChars || nameChars > textChars)
        return nullptr;
    for (size_t at = 0; at + nameChars <= textChars; ++at) {
        if (!StrCmpI(text + at, name, nameChars))
            return text + at;
    }
    return nullptr;
}

void CmdMaskSecret (wchar_t * dest, unsigned destChars, const wchar_t * cmdLine, const wchar_t * secretName) {
    ASSERT(dest);
    ASSERT(destChars);
    ASSERT(secretName);
    MaskOut out = { dest, destChars, 0 };
    dest[0]     = 0;
    if (!cmdLine)
        return;

    static const wchar_t s_mask[] = L"***";
    TArray<wchar_t> bare;
    bool            maskNext = false;
    const wchar_t * cursor   = cmdLine;
    while (*cursor) {
        const wchar_t * blanks = cursor;
        while (IsBlank(*cursor))
            ++cursor;
        out.Put(blanks, (size_t)(cursor - blanks));
        if (!*cursor)
            break;

        // A token runs to the first blank outside quotes.
        const wchar_t * start  = cursor;
        bool            quoted = false;
        for (; *cursor && (quoted || !IsBlank(*cursor)); ++cursor) {
            if (*cursor == '"')
                quoted = !quoted;
        }
        size_t rawChars = (size_t)(cursor - start);
        if (maskNext) {
            maskNext = false;
            out.Put(s_mask, arrsize(s_mask) - 1);
            continue;
        }

        // The token as the parser reads it, quotes taken out.
        bare.SetCount(0);
        for (size_t i = 0; i < rawChars; ++i) {
            if (start[i] != '"')
                bare.Add(start[i]);
        }
        unsigned        bareChars = bare.Count();
        bare.Add(0);
        const wchar_t * text      = bare.Data();
        const wchar_t * name      = (text[0] == '-' || text[0] == '/') ? FindNameI(text, bareChars, secretName) : nullptr;
        if (!name) {
            out.Put(start, rawChars);
            WipeText(&bare);
            continue;
        }
        const wchar_t * rest = name + StrLen(secretName);
        if (*rest == '=' || *rest == ':')
            ++rest;
        out.Put(text, (size_t)(rest - text));
        if (*rest)
            out.Put(s_mask, arrsize(s_mask) - 1);
        else
            maskNext = true;
        WipeText(&bare);
    }
}
