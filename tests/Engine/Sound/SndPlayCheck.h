// SndPlayCheck: the check both sound devices' tests run that every sound SndPlay accepts plays from the call.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndForTest.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// path: a sound file already written; folder: where a second one may go.
// The plain plays of a file that also plays in space are an entry of their
// own in the cache, so they are the ones that meet a file still arriving.
inline void SndExpectEveryPlayStartsFromTheCall (const std::wstring & path, const std::wstring & folder) {
    HSound loop = SndPlay3d(path.c_str(), SND_TYPE_EFFECT | SND_FLAG_LOOPING, Vec3(10.0f, 0.0f, 0.0f), 0.0f);
    for (unsigned i = 0; i < 50; ++i) {
        HSound sound = SndPlay(path.c_str(), SND_TYPE_UI);
        EXPECT_TRUE(SndIsVoicePlayingForTest(sound)) << i;
        SndStop(sound, 0);
        HandleClose(sound);
    }
    HSound placed = SndPlay3d(path.c_str(), SND_TYPE_EFFECT, Vec3(10.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(SndIsVoicePlayingForTest(placed));
    HandleClose(placed);
    HandleClose(loop);
    // A file still being read: its sound waits for it and starts in the
    // frame after it arrived (a read of our own waits for the shared content).
    const std::wstring late  = folder + L"\\late.wav";
    std::vector<char>  bytes(44100, 0x22);
    HFile              write = FileOpen(late.c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(write && FileWrite(write, bytes.data(), (unsigned)bytes.size()));
    HandleClose(write);
    HSound       waiting = SndPlay(late.c_str(), SND_TYPE_UI);
    HFile        read    = FileOpen(late.c_str(), FILE_OPEN_READ, nullptr);
    unsigned     count   = 0;
    const void * content = read ? FileRead(read, &count) : nullptr;
    ASSERT_TRUE(content);
    FileReadRelease(read, content);
    SndUpdate();
    EXPECT_TRUE(SndIsVoicePlayingForTest(waiting));
    HandleClose(waiting);
    HandleClose(read);
}
