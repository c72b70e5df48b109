// Mp3FrameWriter: the tests' writer of Layer III frames, field by field, from the standard's bit layout.
#pragma once

#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

class Mp3BitWriter {
public:
    std::vector<uint8_t> bytes;
    size_t bits = 0;
    void Put (uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits % 8 == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= (uint8_t)(0x80 >> (bits % 8));
            ++bits;
        }
    }
    void PutCode (const char * code) {
        for (const char * c = code; *c; ++c)
            Put(*c == '1', 1);
    }
};

// One granule of one channel, long blocks unless blockType is set.
struct Mp3TestGranule {
    int bigValues = 0;
    int globalGain = 210;
    int scalefacCompress = 0;
    int windowSwitching = 0;
    int blockType = 0;
    int mixed = 0;
    int tableSelect[3] = { 0, 0, 0 };
    int subblockGain[3] = { 0, 0, 0 };
    int region0 = 15;
    int region1 = 7;
    int count1Table = 0;
    std::string mainBits;       // part 2 and part 3 as '0'/'1' text
};

struct Mp3TestFrame {
    int id = 1;                 // 1 MPEG-1, 0 MPEG-2
    int versionLow = 1;         // 0: MPEG-2.5 (with id 0), or the reserved version (with id 1)
    int protection = 1;         // 0: a CRC follows
    uint16_t crc = 0;
    int bitrateIndex = 9;       // 128 kbps for MPEG-1
    int rateIndex = 0;
    int padding = 0;
    int mode = 3;               // single channel
    int modeExt = 0;
    int mainDataBegin = 0;
    int scfsi[2] = { 0, 0 };
    Mp3TestGranule gr[2][2];    // [granule][channel]
};

inline int Mp3TestFrameBytes (const Mp3TestFrame & f) {
    static const int s_m1[15] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    static const int s_m2[15] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    static const int s_rate[3][3] = { { 44100, 48000, 32000 }, { 22050, 24000, 16000 }, { 11025, 12000, 8000 } };
    int kind = f.id ? 0 : f.versionLow ? 1 : 2;
    int bitrate = (f.id ? s_m1 : s_m2)[f.bitrateIndex] * 1000;
    return bitrate * (f.id ? 144 : 72) / s_rate[kind][f.rateIndex] + f.padding;
}

// The whole frame; its main data are the granules' bits in order, padded
// with zeros to the frame's length (main_data_begin refers back beyond it).
inline std::vector<uint8_t> Mp3WriteFrame (const Mp3TestFrame & f) {
    Mp3BitWriter w;
    w.Put(0x7FF, 11);
    w.Put(f.versionLow, 1);
    w.Put(f.id, 1);
    w.Put(1, 2);                // Layer III
    w.Put(f.protection, 1);
    w.Put(f.bitrateIndex, 4);
    w.Put(f.rateIndex, 2);
    w.Put(f.padding, 1);
    w.Put(0, 1);
    w.Put(f.mode, 2);
    w.Put(f.modeExt, 2);
    w.Put(0, 4);
    if (!f.protection)
        w.Put(f.crc, 16);
    int channels = f.mode == 3 ? 1 : 2;
    int granules = f.id ? 2 : 1;
    if (f.id) {
        w.Put(f.mainDataBegin, 9);
        w.Put(0, channels == 1 ? 5 : 3);
        for (int ch = 0; ch < channels; ++ch)
            w.Put(f.scfsi[ch], 4);
    }
    else {
        w.Put(f.mainDataBegin, 8);
        w.Put(0, channels == 1 ? 1 : 2);
    }
    for (int g = 0; g < granules; ++g) {
        for (int ch = 0; ch < channels; ++ch) {
            const Mp3TestGranule & gr = f.gr[g][ch];
            w.Put((uint32_t)gr.mainBits.size(), 12);
            w.Put(gr.bigValues, 9);
            w.Put(gr.globalGain, 8);
            w.Put(gr.scalefacCompress, f.id ? 4 : 9);
            w.Put(gr.windowSwitching, 1);
            if (gr.windowSwitching) {
                w.Put(gr.blockType, 2);
                w.Put(gr.mixed, 1);
                w.Put(gr.tableSelect[0], 5);
                w.Put(gr.tableSelect[1], 5);
                for (int k = 0; k < 3; ++k)
                    w.Put(gr.subblockGain[k], 3);
            }
            else {
                for (int k = 0; k < 3; ++k)
                    w.Put(gr.tableSelect[k], 5);
                w.Put(gr.region0, 4);
                w.Put(gr.region1, 3);
            }
            if (f.id)
                w.Put(0, 1);        // preflag
            w.Put(0, 1);            // scalefac_scale
            w.Put(gr.count1Table, 1);
        }
    }
    for (int g = 0; g < granules; ++g)
        for (int ch = 0; ch < channels; ++ch)
            w.PutCode(f.gr[g][ch].mainBits.c_str());
    std::vector<uint8_t> frame = w.bytes;
    frame.resize((size_t)Mp3TestFrameBytes(f), 0);
    return frame;
}

// big_values pairs of one code, each value followed by its sign bit.
inline std::string Mp3TestPairs (const char * code, int pairs, bool signs) {
    std::string s;
    for (int i = 0; i < pairs; ++i) {
        s += code;
        if (signs)
            s += "01";
    }
    return s;
}
