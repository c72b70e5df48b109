// SndRecordDevice: a device of the test tree that answers for the mute device, plays through it and records
// what the engine asks of every buffer; and the engine started on it as start-up starts it.
#pragma once

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndForTest.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SndRecord {

// The flags the engine itself adds to a sound it plays.
const u32 ENGINE_FLAGS = SND_FLAG_COUNTED | SND_FLAG_CATEGORY;

// One buffer the engine made, created or duplicated; it stays recorded after its release.
struct Buffer {
    unsigned      id       = 0;
    SndDevBuffer  inner    = nullptr;   // the mute device's buffer
    int           refs     = 1;
    unsigned      fades    = 0;         // references the decode thread took to fade it
    std::string   name;                 // the tag its sound file starts with
    u32           flags    = 0;         // at creation
    SndWaveFormat format   = {};
    u32           bytes    = 0;
    bool          played   = false;
    SndPlayParams params   = {};        // as Play received them
    i32           volume   = 1;         // the level Play or the last SetVolume gave, 1 none
    bool          moved    = false;
    float         position[3] = {};     // the last SetPosition
    bool          ended    = false;     // the test made it stop
    bool          released = false;
};

class Device : public CSndDevice {
public:
    // Answers for the mute device until Remove.
    void Install () {
        m_inner = SndSetMuteDeviceForTest(this);
        listenerUpdates = 0;
    }
    void Remove () {
        SndSetMuteDeviceForTest(nullptr);
        m_playOrder.clear();
        m_buffers.clear();
        listenerUpdates = 0;
    }

    // Every buffer played, in order of play, with the tag of its file.
    std::vector<const Buffer *> Played (const char * name = nullptr) const {
        std::vector<const Buffer *> out;
        for (const Buffer * b : m_playOrder)
            if (!name || b->name == name)
                out.push_back(b);
        return out;
    }
    // Played and not yet released.
    std::vector<const Buffer *> Live (const char * name = nullptr) const {
        std::vector<const Buffer *> out;
        for (const Buffer * b : Played(name))
            if (!b->released)
                out.push_back(b);
        return out;
    }
    unsigned Created () const { return (unsigned)m_buffers.size(); }
    // Buffers played and not yet released.
    unsigned LiveBuffers () const { return (unsigned)Live().size(); }
    // Buffers of any kind not yet released, the cache's own among them.
    unsigned Outstanding () const {
        unsigned n = 0;
        for (const auto & b : m_buffers)
            n += !b->released;
        return n;
    }
    // The buffer stops playing as a finished sound does.
    void End (const Buffer * buffer) { const_cast<Buffer *>(buffer)->ended = true; }
    void ForgetPlays () { m_playOrder.clear(); }

    unsigned listenerUpdates = 0;
    float    listener[3]     = {};
    float    forward[3]      = {};

    // CSndDevice
    void AddRef (SndDevBuffer buffer) override {
        Buffer * b = Rec(buffer);
        ++b->refs;
        ++b->fades;
        m_inner->AddRef(b->inner);
    }
    SndDevBuffer CreateSound (u32 flags, const SndWaveFormat & format, u32 bytes, const void * data) override {
        SndDevBuffer inner = m_inner->CreateSound(flags, format, bytes, data);
        if (!inner)
            return nullptr;
        Buffer * b = Add(inner);
        b->flags   = flags;
        b->format  = format;
        b->bytes   = bytes;
        if (data)
            for (u32 i = 0; i < bytes && ((const char *)data)[i]; ++i)
                b->name.push_back(((const char *)data)[i]);
        return b;
    }
    void         Shutdown () override { m_inner->Shutdown(); }
    SndDevBuffer DuplicateSound (SndDevBuffer buffer) override {
        Buffer *     from  = Rec(buffer);
        SndDevBuffer inner = m_inner->DuplicateSound(from->inner);
        if (!inner)
            return nullptr;
        Buffer * b = Add(inner);
        b->flags   = from->flags;
        b->format  = from->format;
        b->bytes   = from->bytes;
        b->name    = from->name;
        return b;
    }
    bool         HasFailed () override { return m_inner->HasFailed(); }
    int          GetBufferCount () override { return m_inner->GetBufferCount(); }
    const char * GetDeviceName () override { return m_inner->GetDeviceName(); }
    int          GetRoomEffectLevel () override { return m_inner->GetRoomEffectLevel(); }
    int          Get2dChannels () override { return m_inner->Get2dChannels(); }
    int          Get3dChannels () override { return m_inner->Get3dChannels(); }
    bool GetPosition (SndDevBuffer buffer, u32 * position) override { return m_inner->GetPosition(Rec(buffer)->inner, position); }
    int          GetSpeakerLayout () override { return m_inner->GetSpeakerLayout(); }
    const char * GetVendorName () override { return m_inner->GetVendorName(); }
    bool         Initialize () override { return m_inner->Initialize(); }
    bool Lock (SndDevBuffer buffer, u32 offset, u32 bytes, void ** p1, u32 * b1, void ** p2, u32 * b2) override {
        return m_inner->Lock(Rec(buffer)->inner, offset, bytes, p1, b1, p2, b2);
    }
    void Play (const SndPlayParams & params, const SndWaveFormat & format, SndDevBuffer buffer) override {
        Buffer * b = Rec(buffer);
        b->played  = true;
        b->params  = params;
        b->volume  = params.curVolume;
        m_playOrder.push_back(b);
        m_inner->Play(params, format, b->inner);
    }
    bool IsPlaying (SndDevBuffer buffer) override {
        Buffer * b = Rec(buffer);
        return !b->ended && m_inner->IsPlaying(b->inner);
    }
    void Release (SndDevBuffer buffer) override {
        Buffer * b = Rec(buffer);
        EXPECT_GT(b->refs, 0) << "a buffer released once too often";
        m_inner->Release(b->inner);
        if (--b->refs == 0)
            b->released = true;
    }
    void SetRoomEffectLimit (int level) override { m_inner->SetRoomEffectLimit(level); }
    void SetMaxHardwareBuffers (int count) override { m_inner->SetMaxHardwareBuffers(count); }
    void SetQuality (int stereo) override { m_inner->SetQuality(stereo); }
    void Set3dParams (float r, float mn, float mx, float d) override { m_inner->Set3dParams(r, mn, mx, d); }
    void ClearFailure () override { m_inner->ClearFailure(); }
    void EndLoop (SndDevBuffer buffer) override { m_inner->EndLoop(Rec(buffer)->inner); }
    void Update () override { m_inner->Update(); }
    void SetFrequency (SndDevBuffer buffer, u32 hz) override { m_inner->SetFrequency(Rec(buffer)->inner, hz); }
    void UpdateListener (const float position[3], const float fwd[3]) override {
        ++listenerUpdates;
        for (int i = 0; i < 3; ++i) {
            listener[i] = position[i];
            forward[i]  = fwd[i];
        }
        m_inner->UpdateListener(position, fwd);
    }
    void SetRoomPreset (const SndRoomPreset & preset) override { m_inner->SetRoomPreset(preset); }
    void SetPan (SndDevBuffer buffer, float pan) override { m_inner->SetPan(Rec(buffer)->inner, pan); }
    void SetPosition (SndDevBuffer buffer, const float position[3]) override {
        Buffer * b = Rec(buffer);
        b->moved   = true;
        for (int i = 0; i < 3; ++i)
            b->position[i] = position[i];
        m_inner->SetPosition(b->inner, position);
    }
    void SetSourceEffect (SndDevBuffer buffer, const SndSourceEffect & effect) override {
        m_inner->SetSourceEffect(Rec(buffer)->inner, effect);
    }
    void SetVolume (SndDevBuffer buffer, i32 volume) override {
        Buffer * b = Rec(buffer);
        b->volume  = volume;
        m_inner->SetVolume(b->inner, volume);
    }
    void Unlock (SndDevBuffer buffer, void * p1, u32 b1, void * p2, u32 b2, u32 written) override {
        m_inner->Unlock(Rec(buffer)->inner, p1, b1, p2, b2, written);
    }

private:
    Buffer * Add (SndDevBuffer inner) {
        m_buffers.push_back(std::make_unique<Buffer>());
        Buffer * b = m_buffers.back().get();
        b->id      = (unsigned)m_buffers.size();
        b->inner   = inner;
        return b;
    }
    Buffer * Rec (SndDevBuffer buffer) {
        for (const auto & b : m_buffers)
            if (b.get() == buffer) {
                EXPECT_FALSE(b->released) << "a call on a released buffer";
                return b.get();
            }
        ADD_FAILURE() << "a buffer this device never made";
        return m_buffers.empty() ? nullptr : m_buffers.front().get();
    }

    CSndDevice *                         m_inner = nullptr;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    std::vector<Buffer *>                m_playOrder;
};

// The engine's clock while the engine runs here: it moves only when a test moves it.
inline u32 & ClockMs () {
    static u32 s_ms = 0;
    return s_ms;
}
inline u32 ReadClock () {
    return ClockMs();
}

// The sound engine started on the recording device, as start-up starts it:
// a profile, the device's code, then SndInitialize. Sound files are decoded
// as they are, 16-bit mono PCM at 22,050 Hz, within the play call.
class Engine {
public:
    void Start (const wchar_t * folderName) {
        m_folder = TestScratchFolder(folderName);
        m_oldClock = SndSetClockForTest(ReadClock);
        ClockMs()  = 10000;
        SndShutdown();
        SndLoadProfile(nullptr);
        SndSetMasterVolume(1.0f);
        m_handles = SndGetHandleCountForTest();
        device.Install();
        SndSetDevice(SND_DEVICE_MUTE);
        SndDecodeSetRawPcmForTest(true);
        SndInitialize(1);
        ASSERT_FALSE(SndIsOff());
    }
    void Stop () {
        SndShutdown();
        EXPECT_EQ(device.Outstanding(), 0u) << "every buffer released at shutdown";
        EXPECT_EQ(SndGetHandleCountForTest(), m_handles) << "every sound handle closed";
        for (HFile file : m_held)
            HandleCloseSafe(file);
        m_held.clear();
        SndDecodeSetRawPcmForTest(false);
        SndSetDevice(SND_DEVICE_DEFAULT);
        device.Remove();
        SndSetClockForTest(m_oldClock);
        if (!m_folder.empty())
            TestRemoveTree(m_folder);
    }
    // A sound file whose samples start with its tag; a relative path lies in
    // the engine's scratch folder unless inCurrent, the current directory.
    std::wstring WriteSound (const std::wstring & path, const std::string & tag, unsigned bytes = 44100,
                             bool inCurrent = false) {
        std::wstring full = inCurrent || (path.size() > 1 && path[1] == L':') ? path : m_folder + L"\\" + path;
        for (size_t at = full.find(L'\\', 3); at != std::wstring::npos; at = full.find(L'\\', at + 1))
            CreateDirectoryW(full.substr(0, at).c_str(), nullptr);
        std::string data = tag;
        data.resize(bytes < data.size() + 2 ? data.size() + 2 : bytes, '\0');
        if (data.size() & 1)
            data.push_back('\0');
        return WriteFile(full, data);
    }
    // Held open and read through, the cache's open of the file shares the
    // content that has already arrived: the play call finds its data at once.
    std::wstring WriteFile (const std::wstring & full, const std::string & data) {
        HFile file = FileOpen(full.c_str(), FILE_OPEN_WRITE, nullptr);
        EXPECT_TRUE(file && FileWrite(file, data.data(), (unsigned)data.size())) << "writing the sound file";
        HandleCloseSafe(file);
        HFile        held  = FileOpen(full.c_str(), FILE_OPEN_READ, nullptr);
        unsigned     count = 0;
        const void * read  = held ? FileRead(held, &count) : nullptr;
        EXPECT_TRUE(read && count == data.size()) << "reading the sound file through";
        if (read)
            FileReadRelease(held, read);
        m_held.push_back(held);
        return full;
    }
    // Frames some time apart; the listener is committed to the device.
    void Frames (unsigned count, u32 ms = 250) {
        for (unsigned i = 0; i < count; ++i) {
            ClockMs() += ms;
            SndUpdate();
        }
    }
    const std::wstring & Folder () const { return m_folder; }

    Device device;

private:
    std::wstring       m_folder;
    SndClockProc       m_oldClock = nullptr;
    std::vector<HFile> m_held;
    unsigned           m_handles = 0;
};

} // namespace SndRecord
