// FuzzSeedsMp3: the seeds of the MP3 decoder's target, written by the tests' frame writer.
#include "FuzzSeeds.h"

#include "../Engine/Sound/Mp3/Mp3FrameWriter.h"

#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

static Mp3TestFrame Tone (int pairs) {
    Mp3TestFrame f;
    for (int g = 0; g < 2; ++g) {
        Mp3TestGranule & gr = f.gr[g][0];
        gr.bigValues = pairs;
        gr.tableSelect[0] = gr.tableSelect[1] = gr.tableSelect[2] = 1;
        gr.mainBits = Mp3TestPairs("000", pairs, true);
    }
    return f;
}

static Mp3TestFrame Stereo (Mp3TestFrame f, int mode, int modeExt) {
    f.mode = mode;
    f.modeExt = modeExt;
    for (int g = 0; g < 2; ++g)
        f.gr[g][1] = f.gr[g][0];
    return f;
}

static void Seed (const char * name, int simd, std::initializer_list<Mp3TestFrame> frames, size_t cut = 0) {
    Bytes data(1, (uint8_t)simd);
    for (const Mp3TestFrame & f : frames) {
        Bytes b = Mp3WriteFrame(f);
        data.insert(data.end(), b.begin(), b.end());
    }
    if (cut && cut < data.size())
        data.resize(data.size() - cut);
    WriteSeed("Mp3DecodeFuzz", name, data.data(), data.size());
}

void Mp3Seeds () {
    Mp3TestFrame tone = Tone(100);
    Seed("tone", 5, { tone, tone, tone });
    Seed("tone-x87", 0, { tone, tone });
    Seed("tone-3dnow", 3, { tone, tone });
    Seed("truncated", 5, { tone, tone }, 300);

    Mp3TestFrame crc = tone;
    crc.protection = 0;
    crc.crc = 0xBEEF;
    Seed("crc", 5, { crc, crc });

    Mp3TestFrame mixed = Stereo(tone, 1, 3);
    for (int g = 0; g < 2; ++g)
        for (int ch = 0; ch < 2; ++ch) {
            Mp3TestGranule & gr = mixed.gr[g][ch];
            gr.windowSwitching = 1;
            gr.blockType = 2;
            gr.mixed = 1;
        }
    Seed("joint-mixed", 5, { mixed, mixed });

    Mp3TestFrame hostile = tone;
    for (int g = 0; g < 2; ++g) {
        hostile.gr[g][0].bigValues = 511;
        hostile.gr[g][0].tableSelect[0] = hostile.gr[g][0].tableSelect[1] = hostile.gr[g][0].tableSelect[2] = 24;
        hostile.gr[g][0].mainBits = std::string(4095, '1');
    }
    hostile.bitrateIndex = 14;
    Seed("length-4095-big-511", 5, { hostile, hostile, hostile });

    Mp3TestFrame freeFormat = tone;
    freeFormat.bitrateIndex = 0;
    freeFormat.gr[0][0].mainBits.clear();
    freeFormat.gr[1][0].mainBits.clear();
    Seed("free-format", 5, { freeFormat, tone });

    Mp3TestFrame reserved = tone;
    reserved.versionLow = 0;
    Seed("reserved-version", 5, { reserved, reserved });

    Mp3TestFrame lsf = Stereo(Tone(60), 1, 1);
    lsf.id = 0;
    lsf.bitrateIndex = 8;
    lsf.gr[0][1].scalefacCompress = 400;
    Seed("lsf-intensity", 5, { lsf, lsf });

    Seed("mode-flips", 5, { tone, Stereo(tone, 0, 0), tone, Stereo(tone, 1, 2) });
}
