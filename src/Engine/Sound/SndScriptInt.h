// SndScriptInt: sound scripts, the small programs a sound file may hold in place of audio, and what they call of the engine.
#pragma once

#include "Engine/Sound/SndInt.h"

typedef HandleRec * HRiff;
typedef HandleRec * HSndScriptCode;
typedef HandleRec * HSndScriptContext;
typedef HandleRec * HMusic;

#define SND_SCRIPT_CODE_KEY    HANDLE_KEY('s', 'c', 'o', 'd')
#define SND_SCRIPT_CONTEXT_KEY HANDLE_KEY('s', 'c', 't', 'x')
#define SND_MUSIC_KEY          HANDLE_KEY('a', 'm', 'u', 's')

// The file's chunk ids.
#define SND_SCRIPT_CHUNK_NAMES 1
#define SND_SCRIPT_CHUNK_CODE  2
#define SND_SCRIPT_RIFF_TYPE   8

// The opcodes; 0 and 1 take a byte, 2 an i32, 7 to 9 a u16 code offset.
enum ESndScriptOp {
    SND_OP_PUSHL, SND_OP_STOREL, SND_OP_PUSHI, SND_OP_DROP, SND_OP_ADD, SND_OP_SUB, SND_OP_LT, SND_OP_JZ,
    SND_OP_JNZ, SND_OP_JMP, SND_OP_END, SND_OP_WAIT, SND_OP_RND, SND_OP_PLAY, SND_OP_PAN, SND_OP_VOL,
    SND_OP_PITCH, SND_OP_MODE3D, SND_OP_SKIP, SND_OP_LOOP, SND_OP_VOLKEY, SND_OP_PANKEY, SND_OP_PITCHKEY,
    SND_OP_VOLMB, SND_OP_CAT, SND_OP_MSTATE, SND_OP_MUSIC, SND_OP_BUSY, SND_OP_EQ, SND_OP_ENV, SND_OP_MACTIVE,
    SND_OP_MSTOP, SND_OP_SETMSTATE, SND_OP_PRIO, SND_OP_THEME, SND_OP_THEMEBIT, SND_OP_METER, SND_OP_CALL,
    SND_OP_MFADE, SND_OP_RNDX, SND_OP_NE, SND_OP_TYPESCALE, SND_OP_ROOMFADE, SND_OP_DIST, SND_OP_SETV,
    SND_OP_GETV, SND_OP_SETG, SND_OP_GETG,
    SND_SCRIPT_OPS
};
static_assert(SND_SCRIPT_OPS == 48, "the machine has 48 opcodes");

#define SND_SCRIPT_STACK        32
#define SND_SCRIPT_LOCALS       32
#define SND_SCRIPT_STEP_LIMIT   499
#define SND_SCRIPT_BUSY_DELAY   500
#define SND_SCRIPT_POLL_DELAY   100
#define SND_SCRIPT_MAX_DELAY    300000
// Keys past this in one envelope stop the script: archive data cannot grow
// an envelope without bound.
#define SND_SCRIPT_ENVELOPE_KEYS 256

// The bytes of an instruction, opcode included; 0 for an opcode out of range.
unsigned SndScriptOpLength (unsigned op);

//============================================================================
// Code and contexts
//============================================================================
// path names the script's file (its folder, or an archive id path) and riff
// is the file opened on its data.
HSndScriptCode    SndScriptCodeLoad (const wchar_t * path, HRiff riff);
HSndScriptContext SndScriptContextCreate (HSndScriptCode code, const float * position, float distance, u32 flags);
// The delay in ms until the next run; 0 when the script and everything it
// started have ended.
u32   SndScriptRun (HSndScriptContext context);
void  SndScriptStop (HSndScriptContext context, u32 fadeMs);
void  SndScriptReset (HSndScriptContext context);
void  SndScriptSetPosition (HSndScriptContext context, const float * position);
void  SndScriptSetVolume (HSndScriptContext context, float volume);
float SndScriptGetLevel (HSndScriptContext context);
i32   SndScriptGetEnvironment (HSndScriptContext context);
bool  SndScriptTakeEnvironment (HSndScriptContext context);
void  SndScriptSetVar (HSndScriptContext context, u32 key, i32 value);
void  SndRandomSeed (u32 seed);
// A random integer in lo..hi from the engine's generator; the caller orders them.
i32   SndRandomRange (i32 lo, i32 hi);

//============================================================================
// What the scripts call of the sounds and of the music
//============================================================================
// The common play routine with a script's parameters (no not-allowed test);
// null when nothing plays or no handle is kept.
HSound SndPlayScriptChild (const wchar_t * path, const SndPlayParams & params);
bool   SndIsPlaying (HSound sound);
float  SndGetLevel (HSound sound);

HMusic SndMusicPlay (const wchar_t * path, const SndPlayParams & params);
bool   SndMusicIsActive (HMusic music);
void   SndMusicSetVolume (HMusic music, float volume);
void   SndMusicStopCurrent ();
void   SndMusicFadeOutAll (u32 fadeMs);
void   SndMusicSetLibValues (i32 a, i32 b, i32 c);
i32    SndMusicGetTheme ();

// The script schedule holds at most this many sounds.
#define SND_SCHEDULE_MAX 256
