// SndDecodeInt: the decode thread's task classes, shared by the thread and the task kinds.
#pragma once

#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"

// A memory decode is refused past this much PCM: a looping trimmed file
// that would need more streams instead, and a decode that outgrows it ends
// with what it has.
#define SND_DECODE_MEM_PCM_LIMIT (64u * 1024u * 1024u)
// Sources up to this size decode into memory.
#define SND_DECODE_MEM_SOURCE_MAX 262144u
// Flags that ask for a loop: looping or timed.
#define SND_DECODE_LOOP_FLAGS (SND_FLAG_LOOPING | SND_FLAG_TIMED)
// The refill keeps this distance to the play position.
#define SND_DECODE_PLAY_GAP 32u
// An MP3 stream's ring in MP3 frames.
#define SND_DECODE_RING_FRAMES 152u

class CDecodeTask;

// A task list: a circular list through a head link.
struct DecodeLink {
    DecodeLink *  prev;
    DecodeLink *  next;
    CDecodeTask * task;
};

// The object behind an HDecodeTask; closing the last handle tells the task
// that its owner has let go.
class CDecodeTaskRef : public CRefObj {
public:
    ~CDecodeTaskRef () override;
    CDecodeTask * m_task;
};

typedef void (*SndDecodeCallback)(void * param);

class CDecodeTask {
public:
    CDecodeTask ();
    virtual ~CDecodeTask ();
    // Nonzero to stay pending, 0 when finished.
    virtual int  Step ()   = 0;
    // The longest sleep before this task wants its next Step.
    virtual u32  WaitMs () = 0;
    virtual bool IsStream () const { return false; }

    DecodeLink        m_link;
    CDecodeTaskRef *  m_handleRec;      // under the lock
    u32               m_flags;
    SndDevBuffer      m_buffer;
    bool              m_ready;          // under the lock
    u32               m_bufferSize;
    SndWaveFormat     m_format;
    SndFilter *       m_filter;
    SndDecodeCallback m_callback;       // under the lock
    void *            m_callbackParam;
};

// The thread's lock, and the owner's view of a task under it.
void SndDecodeLock ();
void SndDecodeUnlock ();
void SndDecodeSetReady (CDecodeTask * task);
bool SndDecodeOwnerWaits (CDecodeTask * task);   // a handle and no callback
// Memory decodes take their data as PCM (a test seam).
bool SndDecodeRawPcmForTest ();
// The device the tasks use.
CSndDevice * SndDecodeDevice ();
// The 11-byte "QMP" header of trimmed data: true with the counts when present.
bool SndDecodeReadTrim (const u8 * data, u32 bytes, u32 * trimStart, u32 * trimEnd);
// The decoder's format as the devices take it.
void SndDecodeCopyFormat (SndWaveFormat * dest, const Mp3WaveFormat & source);

//============================================================================
// Task kinds
//============================================================================
CDecodeTask * SndDecodeNewMemTask (HFile file, const void * data, u32 bytes, u32 flags, SndFilter * filter);
CDecodeTask * SndDecodeNewMp3Stream (HFile file, const void * data, u32 bytes, u32 flags, SndFilter * filter);
CDecodeTask * SndDecodeNewLibStream (void * context);
