// SndScript: the sound scripts' code and contexts, and the stack machine that runs them on the engine's schedule.
#include "Engine/Sound/SndScriptInt.h"
#include "Engine/Sound/SndForTest.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Riff.h"

#define SCRIPT_PATH_CHARS 260

namespace {

class CSndScriptCode : public CRefObj {
public:
    CSndScriptCode () : m_code(256), m_names(128), m_nameStarts(64), m_directory(16) {}
    TArray<u8>      m_code;         // the loaded code with an END after it
    TArray<wchar_t> m_names;        // NUL-terminated names one after another
    TArray<u32>     m_nameStarts;   // where each name starts in m_names
    TArray<wchar_t> m_directory;    // the script file's folder, empty for an archive path
    bool            m_archived = false;
};

struct ScriptVar {
    u32 key;
    i32 value;
};

class CSndScriptContext : public CRefObj {
public:
    CSndScriptContext () : m_children(64), m_vars(8) {}
    ~CSndScriptContext () override;

    HSndScriptCode    m_codeHandle = nullptr;
    CSndScriptCode *  m_code       = nullptr;
    SndPlayParams     m_params     = {};
    TArray<HSound>    m_children;
    HMusic            m_music           = nullptr;
    u32               m_envNamed        = 0;
    i32               m_environment     = -1;
    u32               m_baseFlags       = 0;
    u32               m_mode3d          = 3;
    i32               m_pc              = 0;
    u32               m_sp              = 0;
    i32               m_stack[SND_SCRIPT_STACK]  = {};
    i32               m_locals[SND_SCRIPT_LOCALS] = {};
    TArray<ScriptVar> m_vars;
    // Set by an instruction that stops the script; checked after it.
    bool              m_fault = false;
};

} // namespace

static const u8 s_opLength[SND_SCRIPT_OPS] = {
    2, 2, 5, 1, 1, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};

unsigned SndScriptOpLength (unsigned op) {
    return op < SND_SCRIPT_OPS ? s_opLength[op] : 0;
}

static void CloseChildren (CSndScriptContext * c) {
    for (HSound child : c->m_children)
        HandleClose(child);
    c->m_children.SetCount(0);
    c->m_music = HandleCloseSafe(c->m_music);
}

CSndScriptContext::~CSndScriptContext () {
    CloseChildren(this);
    m_children.Free();
    m_vars.Free();
    HandleCloseSafe(m_codeHandle);
}

static CSndScriptContext * Context (HSndScriptContext context) {
    CSndScriptContext * c = static_cast<CSndScriptContext *>(HandleGetObject(context, SND_SCRIPT_CONTEXT_KEY));
    ASSERT_TEXT(c, "context");
    return c;
}

//============================================================================
// Code
//============================================================================
HSndScriptCode SndScriptCodeLoad (const wchar_t * path, HRiff riff) {
    ASSERT(path);
    CSndScriptCode * code = new CSndScriptCode();
    code->m_archived = ExtractArchiveFileId(path) != 0;
    if (!code->m_archived) {
        // The folder: all before the last separator.
        unsigned folder = 0;
        for (unsigned i = 0; path[i]; ++i)
            if (path[i] == L'\\' || path[i] == L'/')
                folder = i;
        code->m_directory.Append(path, folder);
    }
    code->m_directory.Add(0);

    unsigned        bytes = 0;
    const wchar_t * text  = (const wchar_t *)RiffChunkLockRead(riff, SND_SCRIPT_CHUNK_NAMES, &bytes);
    if (text) {
        const unsigned units = bytes / 2;
        code->m_names.Append(text, units);
        RiffChunkUnlockRead(riff, SND_SCRIPT_CHUNK_NAMES);
        // A name not ended inside the chunk is ended by the NUL added below.
        u32 start = 0;
        for (unsigned i = 0; i < units; ++i)
            if (!code->m_names[i]) {
                code->m_nameStarts.Add(start);
                start = i + 1;
            }
        if (start < units)
            code->m_nameStarts.Add(start);
    }
    code->m_names.Add(0);

    const u8 * data = (const u8 *)RiffChunkLockRead(riff, SND_SCRIPT_CHUNK_CODE, &bytes);
    if (data) {
        code->m_code.Append(data, bytes);
        RiffChunkUnlockRead(riff, SND_SCRIPT_CHUNK_CODE);
    }
    code->m_code.Add(SND_OP_END);
    return HandleCreate(code, "HSndScriptCode", SND_SCRIPT_CODE_KEY, nullptr, nullptr);
}

HSndScriptContext SndScriptContextCreate (HSndScriptCode code, const float * position, float distance, u32 flags) {
    CSndScriptCode * object = static_cast<CSndScriptCode *>(HandleGetObject(code, SND_SCRIPT_CODE_KEY));
    ASSERT_TEXT(object, "code");
    CSndScriptContext * c = new CSndScriptContext();
    c->m_codeHandle       = HandleDuplicate(code);
    c->m_code             = object;
    // A child is an effect and keeps the owner's detachment, meter, priority
    // and bit 15.
    c->m_baseFlags       = (flags & 0x8001A000u) | SND_TYPE_EFFECT;
    c->m_params.flags    = c->m_baseFlags;
    c->m_params.distance = distance;
    c->m_params.pitch    = 1.0f;
    if (position)
        for (unsigned i = 0; i < 3; ++i)
            c->m_params.position[i] = position[i];
    return HandleCreate(c, "HSndScriptContext", SND_SCRIPT_CONTEXT_KEY, nullptr, nullptr);
}

//============================================================================
// The stack
//============================================================================
static i32 Pop (CSndScriptContext * c) {
    if (!c->m_sp) {
        c->m_fault = true;
        return c->m_stack[0];
    }
    return c->m_stack[--c->m_sp];
}

static i32 & Top (CSndScriptContext * c) {
    if (!c->m_sp) {
        c->m_fault = true;
        return c->m_stack[0];
    }
    return c->m_stack[c->m_sp - 1];
}

static void Push (CSndScriptContext * c, i32 value) {
    if (c->m_sp < SND_SCRIPT_STACK)
        c->m_stack[c->m_sp++] = value;
}

// A fraction in hundredths; out of range stops the script and gives lo.
static float PopFloat (CSndScriptContext * c, float lo, float hi) {
    const float v = (float)Pop(c) / 100.0f;
    if (v < lo || v > hi) {
        c->m_fault = true;
        return lo;
    }
    return v;
}

static i32 PopInt (CSndScriptContext * c, i32 lo, i32 hi) {
    const i32 v = Pop(c);
    if (v < lo || v > hi) {
        c->m_fault = true;
        return lo;
    }
    return v;
}

// An integer in lo..hi, both in 64 bits so that no span of two i32 overflows.
static i64 RandomIn (i64 lo, i64 hi) {
    const u32 span = (u32)(hi - lo);
    return lo + (i64)(u32)SndRandomRange(0, (i32)span);
}

template <typename T>
static void AddKey (CSndScriptContext * c, SndEnvelope<T> & env, T value, u32 time) {
    TArray<SndEnvelopeKey<T>> & keys = env.m_keys;
    if (keys.Count() && time < keys[keys.Count() - 1].time)
        return;
    const unsigned needed = (!keys.Count() && time) ? 2 : 1;
    if (keys.Count() + needed > SND_SCRIPT_ENVELOPE_KEYS) {
        c->m_fault = true;
        return;
    }
    if (needed == 2)
        keys.Add({ value, 0 });
    keys.Add({ value, time });
}

static void ResetEnvelopes (CSndScriptContext * c) {
    c->m_params.volumeEnv.m_keys.SetCount(0);
    c->m_params.panEnv.m_keys.SetCount(0);
    c->m_params.pitchEnv.m_keys.SetCount(0);
}

//============================================================================
// Children and music
//============================================================================
// The file of name n, refused when n is out of range or the name would
// reach outside the script's folder.
static bool ChildPath (const CSndScriptContext * c, i32 n, wchar_t * path) {
    const CSndScriptCode * code = c->m_code;
    if (n < 0 || (u32)n >= code->m_nameStarts.Count())
        return false;
    const wchar_t * name      = &code->m_names[code->m_nameStarts[(u32)n]];
    const wchar_t * directory = code->m_directory.Data();
    if (!PathIsSafeJoinName(name, code->m_archived)) {
        LogPrint(LOG_ERROR, "Sound: a script names the file '%S' outside its folder", name);
        return false;
    }
    if (!directory[0]) {
        if (StrLen(name) >= SCRIPT_PATH_CHARS)
            return false;
        StrCopy(path, name, SCRIPT_PATH_CHARS);
        return true;
    }
    if ((u64)StrLen(directory) + 1 + StrLen(name) >= SCRIPT_PATH_CHARS)
        return false;
    StrCopy(path, directory, SCRIPT_PATH_CHARS);
    StrCat(path, L"\\", SCRIPT_PATH_CHARS);
    StrCat(path, name, SCRIPT_PATH_CHARS);
    return true;
}

static u32 Mode3dFlags (u32 mode) {
    return mode == 1 ? (SND_FLAG_3D | SND_FLAG_DISTANCE)
         : mode == 2 ? (SND_FLAG_3D | SND_FLAG_DISTANCE | SND_FLAG_MOVABLE)
                     : 0;
}

static bool PlayMusic (CSndScriptContext * c, i32 n, i32 a, i32 b, i32 cc) {
    wchar_t path[SCRIPT_PATH_CHARS];
    if (!ChildPath(c, n, path))
        return false;
    c->m_params.flags = (c->m_params.flags & ~SND_FLAG_TYPE_MASK) | SND_TYPE_MUSIC;
    SndMusicSetLibValues(a, b, cc);
    c->m_music = HandleCloseSafe(c->m_music);
    c->m_music = SndMusicPlay(path, c->m_params);
    return true;
}

static bool PlayChild (CSndScriptContext * c, i32 n) {
    SndPlayParams & p = c->m_params;
    if ((p.flags & SND_FLAG_TYPE_MASK) == SND_TYPE_MUSIC) {
        p.flags |= SND_FLAG_SCRIPT_MUSIC;
        return PlayMusic(c, n, 0, 0, 0);
    }
    if (c->m_mode3d == 3) {
        const CSndCategory * category = SndCategoryFind(p.category);
        // A mode the file gives outside 0..2 means none.
        c->m_mode3d = category && category->mode3d <= 2 ? category->mode3d : 0;
    }
    // Every child of the script takes the category's mode, not only the first.
    p.flags |= Mode3dFlags(c->m_mode3d);
    wchar_t path[SCRIPT_PATH_CHARS];
    if (!ChildPath(c, n, path))
        return false;
    if (HSound child = SndPlayScriptChild(path, p))
        c->m_children.Add(child);
    return true;
}

//============================================================================
// Variables
//============================================================================
void SndScriptSetVar (HSndScriptContext context, u32 key, i32 value) {
    CSndScriptContext * c = Context(context);
    for (ScriptVar & v : c->m_vars)
        if (v.key == key) {
            v.value = value;
            return;
        }
    c->m_vars.Add({ key, value });
}

static i32 GetVar (const CSndScriptContext * c, u32 key) {
    for (const ScriptVar & v : c->m_vars)
        if (v.key == key)
            return v.value;
    return 0;
}

//============================================================================
// The machine
//============================================================================
static i32 ReadI32 (const u8 * p) {
    return (i32)((u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24);
}

// Runs one instruction at pc; returns a delay that ends the run (WAIT, BUSY)
// or 0. The next pc is left in *next.
static u32 Step (CSndScriptContext * c, HSndScriptContext handle, const u8 * op, i32 * next) {
    SndPlayParams & p = c->m_params;
    i32             a, b;
    switch (op[0]) {
    case SND_OP_PUSHL:
        if (op[1] >= SND_SCRIPT_LOCALS) {
            c->m_fault = true;
            Push(c, c->m_locals[0]);
        }
        else
            Push(c, c->m_locals[op[1]]);
        break;
    case SND_OP_STOREL: c->m_locals[op[1] < SND_SCRIPT_LOCALS ? op[1] : 0] = Top(c); break;
    case SND_OP_PUSHI: Push(c, ReadI32(op + 1)); break;
    case SND_OP_DROP:
        if (c->m_sp)
            --c->m_sp;
        break;
    case SND_OP_ADD: {
        b       = Pop(c);
        i32 & t = Top(c);
        t       = (i32)((u32)t + (u32)b);
        break;
    }
    case SND_OP_SUB: {
        b       = Pop(c);
        i32 & t = Top(c);
        t       = (i32)((u32)t - (u32)b);
        break;
    }
    case SND_OP_LT: {
        b       = Pop(c);
        i32 & t = Top(c);
        t       = t < b;
        break;
    }
    case SND_OP_EQ: {
        b       = Pop(c);
        i32 & t = Top(c);
        t       = t == b;
        break;
    }
    case SND_OP_NE: {
        b       = Pop(c);
        i32 & t = Top(c);
        t       = t != b;
        break;
    }
    case SND_OP_JZ:
        if (!Pop(c))
            *next = op[1] | op[2] << 8;
        break;
    case SND_OP_JNZ:
        if (Pop(c))
            *next = op[1] | op[2] << 8;
        break;
    case SND_OP_JMP: *next = op[1] | op[2] << 8; break;
    case SND_OP_END: c->m_fault = true; break;
    case SND_OP_WAIT: return (u32)PopInt(c, 1, SND_SCRIPT_MAX_DELAY);
    case SND_OP_RND:
        b = Pop(c);
        a = Pop(c);
        Push(c, (i32)RandomIn(a < b ? a : b, a < b ? b : a));
        break;
    case SND_OP_PLAY:
        if (!PlayChild(c, Pop(c)))
            c->m_fault = true;
        p.flags = c->m_baseFlags;
        ResetEnvelopes(c);
        break;
    case SND_OP_PAN:
        p.pan = PopFloat(c, -1.0f, 1.0f);
        p.flags |= SND_FLAG_PAN;
        break;
    case SND_OP_VOL:
        p.volume = SndVolumeToMb(PopFloat(c, 0.0f, 1.0f));
        p.flags |= SND_FLAG_VOLUME;
        break;
    case SND_OP_PITCH:
        p.pitch = PopFloat(c, 0.2f, 2.0f);
        p.flags |= SND_FLAG_PITCH;
        break;
    case SND_OP_MODE3D:
        a = Pop(c);
        if ((a == 1 || a == 2) && !(p.flags & SND_FLAG_PAN))
            p.flags |= Mode3dFlags((u32)a);
        break;
    case SND_OP_SKIP: Pop(c); break;
    case SND_OP_LOOP:
        a           = Pop(c);
        p.timeLimit = (u32)a;
        if (a)
            p.flags |= SND_FLAG_TIMED;
        else if (!(c->m_baseFlags & SND_FLAG_DETACHED))
            p.flags |= SND_FLAG_LOOPING;
        break;
    case SND_OP_VOLKEY:
        p.flags |= SND_FLAG_VOLUME | SND_FLAG_VOLUME_ENV;
        a = PopInt(c, SND_MIN_VOLUME, SND_MAX_VOLUME);
        b = Pop(c);
        AddKey(c, p.volumeEnv, a, (u32)b);
        break;
    case SND_OP_PANKEY: {
        p.flags |= SND_FLAG_PAN | SND_FLAG_PAN_ENV;
        const float v = PopFloat(c, -1.0f, 1.0f);
        AddKey(c, p.panEnv, v, (u32)Pop(c));
        break;
    }
    case SND_OP_PITCHKEY: {
        p.flags |= SND_FLAG_PITCH | SND_FLAG_PITCH_ENV;
        const float v = PopFloat(c, 0.2f, 2.0f);
        AddKey(c, p.pitchEnv, v, (u32)Pop(c));
        break;
    }
    case SND_OP_VOLMB:
        a        = Pop(c);
        p.volume = a < SND_MIN_VOLUME || a > SND_MAX_VOLUME ? SND_MIN_VOLUME : a;
        p.flags |= SND_FLAG_VOLUME;
        break;
    case SND_OP_CAT: {
        p.flags      = (p.flags & ~SND_FLAG_TYPE_MASK) | SND_FLAG_CATEGORY;
        p.category   = (u32)Pop(c);
        const CSndCategory * category = SndCategoryFind(p.category);
        p.flags |= category ? category->soundType & SND_FLAG_TYPE_MASK : 0;
        break;
    }
    case SND_OP_MSTATE: Push(c, SndGetMusicState()); break;
    case SND_OP_MUSIC: {
        const i32 n  = Pop(c);
        const i32 cc = Pop(c);
        b            = Pop(c);
        a            = Pop(c);
        PlayMusic(c, n, cc, b, a);
        break;
    }
    case SND_OP_BUSY:
        if (c->m_children.Count() || c->m_music) {
            *next = (i32)(op - c->m_code->m_code.Data());
            return SND_SCRIPT_BUSY_DELAY;
        }
        break;
    case SND_OP_ENV:
        c->m_environment = Pop(c);
        c->m_envNamed    = 1;
        break;
    case SND_OP_MACTIVE: Push(c, SndMusicIsActive(c->m_music) ? 1 : 0); break;
    case SND_OP_MSTOP: SndMusicStopCurrent(); break;
    case SND_OP_SETMSTATE: SndSetMusicState(Pop(c), 0); break;
    case SND_OP_PRIO: Push(c, (i32)(p.flags & SND_FLAG_PRIORITY)); break;
    case SND_OP_THEME: Push(c, SndMusicGetTheme()); break;
    case SND_OP_THEMEBIT:
        a = Pop(c);
        Push(c, (i32)((u32)SndMusicGetTheme() & (1u << ((u32)a & 31))));
        break;
    case SND_OP_METER: p.flags |= SND_FLAG_FILTER; break;
    case SND_OP_CALL: SndCallbackInvoke((u32)Pop(c)); break;
    case SND_OP_MFADE: SndMusicFadeOutAll((u32)Pop(c)); break;
    case SND_OP_RNDX: {
        b          = Pop(c);
        a          = Pop(c);
        const i64 x  = Pop(c);
        const i64 lo = a < b ? a : b;
        const i64 hi = a < b ? b : a;
        i64       r  = RandomIn(lo, hi);
        if (r == x) {
            r += RandomIn(1, hi - lo - 1 > 1 ? hi - lo - 1 : 1);
            if (r > hi)
                r -= hi - lo + 1;
        }
        Push(c, (i32)r);
        break;
    }
    case SND_OP_TYPESCALE: {
        const i32 type = Pop(c);
        const i32 v    = Pop(c);
        const i32 ms   = Pop(c);
        // The archive's value is clamped to the scale's range; a type the
        // engine does not have stops the script.
        if (type < 0 || type >= SND_NUM_TYPES) {
            c->m_fault = true;
            break;
        }
        const float scale = v < 0 ? 0.0f : v > 100 ? 1.0f : (float)v / 100.0f;
        SndSetTypeVolumeScale((unsigned)type, scale, ms < 0 ? 0u : (u32)ms);
        break;
    }
    case SND_OP_ROOMFADE: {
        const i32 v  = Pop(c);
        const i32 ms = Pop(c);
        SndRoomFadeTo((float)v / 100.0f, ms < 0 ? 0u : (u32)ms);
        break;
    }
    case SND_OP_DIST: p.distance = 12.0f * (float)Pop(c); break;
    case SND_OP_SETV:
        a = Pop(c);
        SndScriptSetVar(handle, (u32)a, Pop(c));
        break;
    case SND_OP_GETV: Push(c, GetVar(c, (u32)Pop(c))); break;
    case SND_OP_SETG:
        a = Pop(c);
        SndSetVariable((u32)a, Pop(c));
        break;
    case SND_OP_GETG: Push(c, SndGetVariable((u32)Pop(c))); break;
    default: c->m_fault = true; break;
    }
    return 0;
}

u32 SndScriptRun (HSndScriptContext context) {
    CSndScriptContext * c = Context(context);
    for (unsigned i = 0; i < c->m_children.Count();) {
        if (SndIsPlaying(c->m_children[i])) {
            ++i;
            continue;
        }
        HandleClose(c->m_children[i]);
        c->m_children.DeleteUnordered(i);
    }
    if (c->m_music && !SndMusicIsActive(c->m_music))
        c->m_music = HandleCloseSafe(c->m_music);

    const u8 *     code = c->m_code->m_code.Data();
    const unsigned size = c->m_code->m_code.Count();
    i32            pc   = c->m_pc;
    for (unsigned steps = 0; steps < SND_SCRIPT_STEP_LIMIT; ++steps) {
        if (pc < 0 || (u32)pc >= size)
            break;
        const unsigned op = code[pc];
        if (op >= SND_SCRIPT_OPS || (u32)pc + s_opLength[op] > size) {
            pc = -1;
            break;
        }
        i32 next   = pc + (i32)s_opLength[op];
        c->m_fault = false;
        const u32 delay = Step(c, context, code + pc, &next);
        if (c->m_fault) {
            pc = -1;
            break;
        }
        pc = next;
        if (delay) {
            c->m_pc = pc;
            return delay;
        }
        if (steps + 1 == SND_SCRIPT_STEP_LIMIT)
            pc = -1;
    }
    c->m_pc = pc;
    return c->m_children.Count() || c->m_music ? SND_SCRIPT_POLL_DELAY : 0;
}

//============================================================================
// Control from the owning sound
//============================================================================
void SndScriptStop (HSndScriptContext context, u32 fadeMs) {
    CSndScriptContext * c = Context(context);
    c->m_pc               = -1;
    for (HSound child : c->m_children) {
        SndStop(child, fadeMs);
        HandleClose(child);
    }
    c->m_children.Free();
    c->m_music = HandleCloseSafe(c->m_music);
}

void SndScriptReset (HSndScriptContext context) {
    CSndScriptContext * c = Context(context);
    CloseChildren(c);
    c->m_pc = 0;
    c->m_sp = 0;
    for (i32 & v : c->m_stack)
        v = 0;
    for (i32 & v : c->m_locals)
        v = 0;
}

void SndScriptSetPosition (HSndScriptContext context, const float * position) {
    CSndScriptContext * c = Context(context);
    ASSERT(position);
    for (unsigned i = 0; i < 3; ++i)
        c->m_params.position[i] = position[i];
    const Vec3 p = { position[0], position[1], position[2] };
    for (HSound child : c->m_children)
        SndSetPosition(child, p);
}

void SndScriptSetVolume (HSndScriptContext context, float volume) {
    CSndScriptContext * c = Context(context);
    for (HSound child : c->m_children)
        SndSetHandleVolume(child, volume);
    if (c->m_music)
        SndMusicSetVolume(c->m_music, volume);
}

float SndScriptGetLevel (HSndScriptContext context) {
    CSndScriptContext * c = Context(context);
    for (HSound child : c->m_children)
        if (float level = SndGetLevel(child))
            return level;
    return 0.0f;
}

i32 SndScriptGetEnvironment (HSndScriptContext context) {
    return Context(context)->m_environment;
}

bool SndScriptTakeEnvironment (HSndScriptContext context) {
    CSndScriptContext * c     = Context(context);
    const bool          named = c->m_envNamed != 0;
    c->m_envNamed             = 0;
    return named;
}

//============================================================================
// Test seam
//============================================================================
const SndPlayParams * SndScriptGetParamsForTest (HandleRec * context) {
    return &Context(context)->m_params;
}

i32 SndScriptGetPcForTest (HandleRec * context) {
    return Context(context)->m_pc;
}

u32 SndScriptGetSpForTest (HandleRec * context) {
    return Context(context)->m_sp;
}

i32 SndScriptGetStackForTest (HandleRec * context, unsigned index) {
    ASSERT(index < SND_SCRIPT_STACK);
    return Context(context)->m_stack[index];
}

unsigned SndScriptGetChildCountForTest (HandleRec * context) {
    return Context(context)->m_children.Count();
}
