// SndPlay: sounds placed in the world, as handles that record what was asked of them.
// LEAST STAND-IN: nothing plays; the sound engine opens the file, positions and mixes the sound.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

namespace {

class CSndSound : public CRefObj {
public:
    explicit CSndSound (u32 serial) : m_serial(serial), m_ended(false) {}
    ~CSndSound () override;
    u32  m_serial;
    bool m_ended;
};

} // namespace

static TArray<SndCallForTest> s_calls;
static TArray<CSndSound *>    s_live;
static u32                    s_serials;
static bool                   s_record;

CSndSound::~CSndSound () {
    for (unsigned i = 0; i < s_live.Count(); ++i)
        if (s_live[i] == this) {
            s_live.DeleteUnordered(i);
            break;
        }
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_CLOSE;
        call.sound          = m_serial;
        s_calls.Add(call);
    }
}

static CSndSound * FromHandle (HSound sound) {
    CSndSound * object = static_cast<CSndSound *>(HandleGetObject(sound, SND_SOUND_KEY));
    ASSERT_TEXT(object, "sound");
    return object;
}

HSound SndPlay3d (const wchar_t * path, u32 flags, const Vec3 & position, float distance) {
    ASSERT(path);
    CSndSound * object = new CSndSound(++s_serials);
    s_live.Add(object);
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_PLAY;
        call.sound          = object->m_serial;
        StrCopy(call.path, path, SND_PATH_CHARS_FOR_TEST);
        call.flags    = flags;
        call.position = position;
        call.distance = distance;
        s_calls.Add(call);
    }
    return HandleCreate(object, "HSound", SND_SOUND_KEY, nullptr, nullptr);
}

int SndSetPosition (HSound sound, const Vec3 & position) {
    CSndSound * object = FromHandle(sound);
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_POSITION;
        call.sound          = object->m_serial;
        call.position       = position;
        s_calls.Add(call);
    }
    return !object->m_ended;
}

void SndScriptSetVariable (HSound sound, u32 key, u32 value) {
    CSndSound * object = FromHandle(sound);
    if (s_record) {
        SndCallForTest call = {};
        call.kind           = SND_CALL_VARIABLE;
        call.sound          = object->m_serial;
        call.key            = key;
        call.value          = value;
        s_calls.Add(call);
    }
}

//============================================================================
// Test seam
//============================================================================
void SndRecordForTest (bool record) {
    s_record = record;
    s_calls.SetCountExact(0);
}

const TArray<SndCallForTest> & SndGetCallsForTest () {
    return s_calls;
}

void SndClearCallsForTest () {
    s_calls.SetCount(0);
}

bool SndEndForTest (u32 sound) {
    for (CSndSound * object : s_live)
        if (object->m_serial == sound) {
            object->m_ended = true;
            return true;
        }
    return false;
}

unsigned SndGetLiveCountForTest () {
    return s_live.Count();
}
