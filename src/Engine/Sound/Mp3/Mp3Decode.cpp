// Mp3Decode: frame synchronisation, header and side information, the bit reservoir and the frame's granules.
#include "Engine/Sound/Mp3/Mp3Int.h"

#include <string.h>

// One scan reads at most this many bytes past where it started.
#define MP3_SCAN_LIMIT 4096

int Mp3BandRow (const Mp3State * mp) {
    int rate = mp->header.rateIndex;
    if (mp->header.id)
        return rate;
    return (mp->header.mpeg25 ? 6 : 3) + rate;
}

u32 Mp3ReadSource (Mp3State * mp, void * dst, u32 count, i32 position) {
    if (position != -1)
        mp->readPos = (u32)position;
    u32 left = mp->readPos < mp->size ? mp->size - mp->readPos : 0;
    if (count > left)
        count = left;
    if (count)
        memcpy(dst, mp->data + mp->readPos, count);
    mp->readPos += count;
    return count;
}

static void ParseHeader (Mp3State * mp, Mp3Header * h) {
    i32 pos = 11;
    const u8 * b = mp->headerBuf;
    h->mpeg25       = Mp3GetBits(b, &pos, 1) == 0;
    h->id           = (i32)Mp3GetBits(b, &pos, 1);
    h->layer        = (i32)Mp3GetBits(b, &pos, 2);
    h->protection   = (i32)Mp3GetBits(b, &pos, 1);
    h->bitrateIndex = (i32)Mp3GetBits(b, &pos, 4);
    h->rateIndex    = (i32)Mp3GetBits(b, &pos, 2);
    h->padding      = (i32)Mp3GetBits(b, &pos, 1);
    h->privateBit   = (i32)Mp3GetBits(b, &pos, 1);
    h->mode         = (i32)Mp3GetBits(b, &pos, 2);
    h->modeExt      = (i32)Mp3GetBits(b, &pos, 2);
    h->copyright    = (i32)Mp3GetBits(b, &pos, 1);
    h->original     = (i32)Mp3GetBits(b, &pos, 1);
    h->emphasis     = (i32)Mp3GetBits(b, &pos, 2);
}

int Mp3SyncFrame (Mp3State * mp, i32 position) {
    mp->produced = 0;
    if (position != -1) {
        mp->streamPos = position;
        mp->readPos = (u32)position;
    }
    i32 scanStart = mp->streamPos;
    u8 window[4] = { 0, 0, 0, 0 };
    int have = 0;
    for (;;) {
        if (mp->streamPos - scanStart > MP3_SCAN_LIMIT)
            return 0;
        u8 byte;
        if (!Mp3ReadSource(mp, &byte, 1, -1))
            return 0;
        mp->streamPos++;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = window[3];
        window[3] = byte;
        if (have < 4 && ++have < 4)
            continue;
        if (window[0] != 0xFF || (window[1] & 0xE0) != 0xE0)
            continue;
        memset(mp->headerBuf, 0, sizeof(mp->headerBuf));
        memcpy(mp->headerBuf, window, 4);
        Mp3Header h;
        ParseHeader(mp, &h);
        if (h.bitrateIndex == 15 || h.rateIndex == 3 || h.layer != 1)
            continue;
        if (mp->ref.valid) {
            if (h.id != mp->ref.id || h.mpeg25 != mp->ref.mpeg25 || h.rateIndex != mp->ref.rateIndex)
                continue;
        }
        else {
            mp->ref.valid      = 1;
            mp->ref.id         = h.id;
            mp->ref.mpeg25     = h.mpeg25;
            mp->ref.layer      = h.layer;
            mp->ref.protection = h.protection;
            mp->ref.rateIndex  = h.rateIndex;
            mp->ref.mode       = h.mode;
            mp->ref.copyright  = h.copyright;
            mp->ref.original   = h.original;
        }
        mp->header = h;
        mp->headerBitPos = 32;
        mp->headerLength = 4;
        if (!h.protection) {
            // The CRC is read past and never checked.
            if (!Mp3ReadSource(mp, mp->headerBuf + 4, 2, -1))
                return 0;
            mp->streamPos += 2;
            mp->headerBitPos += 16;
            mp->headerLength = 6;
        }
        mp->decodeFrame = Mp3DecodeFrame;
        mp->readSideInfo = Mp3ReadSideInfo;
        return mp->readSideInfo(mp);
    }
}

int Mp3ReadSideInfo (Mp3State * mp) {
    const Mp3Header & h = mp->header;
    bool mono = h.mode == 3;
    int length = h.id ? (mono ? 17 : 32) : (mono ? 9 : 17);
    u8 * side = mp->headerBuf + mp->headerLength;
    if (Mp3ReadSource(mp, side, (u32)length, -1) != (u32)length)
        return 0;
    mp->sideInfoLength = length;
    mp->streamPos += length;
    mp->channels = mono ? 1 : 2;
    mp->granules = h.id ? 2 : 1;

    const u8 * b = mp->headerBuf;
    i32 * pos = &mp->headerBitPos;
    memset(mp->scfsi, 0, sizeof(mp->scfsi));
    if (h.id) {
        mp->mainDataBegin = (i32)Mp3GetBits(b, pos, 9);
        Mp3GetBits(b, pos, mono ? 5 : 3);
        for (int ch = 0; ch < mp->channels; ++ch)
            for (int g = 0; g < 4; ++g)
                mp->scfsi[ch][g] = (i32)Mp3GetBits(b, pos, 1);
    }
    else {
        mp->mainDataBegin = (i32)Mp3GetBits(b, pos, 8);
        Mp3GetBits(b, pos, mono ? 1 : 2);
    }
    for (int gr = 0; gr < mp->granules; ++gr) {
        for (int ch = 0; ch < mp->channels; ++ch) {
            Mp3GranuleInfo & gi = mp->gr[gr * 2 + ch];
            gi.part2_3_length    = (i32)Mp3GetBits(b, pos, 12);
            gi.big_values        = (i32)Mp3GetBits(b, pos, 9);
            gi.global_gain       = (i32)Mp3GetBits(b, pos, 8);
            gi.scalefac_compress = (i32)Mp3GetBits(b, pos, h.id ? 4 : 9);
            gi.window_switching_flag = (i32)Mp3GetBits(b, pos, 1);
            if (gi.window_switching_flag) {
                gi.block_type        = (i32)Mp3GetBits(b, pos, 2);
                gi.mixed_block_flag  = (i32)Mp3GetBits(b, pos, 1);
                gi.table_select[0]   = (i32)Mp3GetBits(b, pos, 5);
                gi.table_select[1]   = (i32)Mp3GetBits(b, pos, 5);
                gi.table_select[2]   = 0;
                for (int w = 0; w < 3; ++w)
                    gi.subblock_gain[w] = (i32)Mp3GetBits(b, pos, 3);
                gi.region0_count = 0;
                gi.region1_count = 0;
            }
            else {
                gi.block_type = 0;
                gi.mixed_block_flag = 0;
                for (int r = 0; r < 3; ++r)
                    gi.table_select[r] = (i32)Mp3GetBits(b, pos, 5);
                for (int w = 0; w < 3; ++w)
                    gi.subblock_gain[w] = 0;
                gi.region0_count = (i32)Mp3GetBits(b, pos, 4);
                gi.region1_count = (i32)Mp3GetBits(b, pos, 3);
            }
            gi.preflag = h.id ? (i32)Mp3GetBits(b, pos, 1) : 0;
            gi.scalefac_scale     = (i32)Mp3GetBits(b, pos, 1);
            gi.count1table_select = (i32)Mp3GetBits(b, pos, 1);
        }
    }

    mp->bitrate = g_mp3Bitrate[h.id ? 1 : 0][h.bitrateIndex];
    mp->sampleRate = g_mp3Rate[h.id][h.mpeg25][h.rateIndex];
    mp->frameLength = mp->bitrate * (h.id ? 144 : 72) / mp->sampleRate;
    int mainData = h.padding + mp->frameLength - mp->headerLength - mp->sideInfoLength;
    mp->mainDataLength = mainData > 0 ? mainData : 0;
    return 1;
}

// A frame whose channel count differs from the stream's first header is mixed
// to the stream's count, so every frame fills the format the caller was given.
static void MatchChannels (Mp3State * mp, int start) {
    int refChannels = mp->ref.mode == 3 ? 1 : 2;
    if (refChannels == mp->channels)
        return;
    i16 * pcm = (i16 *)(mp->staging + start);
    int frames = (mp->produced - start) / (2 * mp->channels);
    if (refChannels == 2) {
        for (int i = frames - 1; i >= 0; --i)
            pcm[2 * i] = pcm[2 * i + 1] = pcm[i];
    }
    else {
        for (int i = 0; i < frames; ++i)
            pcm[i] = (i16)(((int)pcm[2 * i] + (int)pcm[2 * i + 1]) >> 1);
    }
    mp->produced = start + frames * 2 * refChannels;
}

int Mp3DecodeFrame (Mp3State * mp) {
    int length = mp->mainDataLength;
    if (mp->resFill + length >= MP3_RESERVOIR_BYTES - 4) {
        memmove(mp->reservoir, mp->reservoir + 4096, 4096);
        mp->resFill -= 4096;
        mp->resBitPos -= 32768;
    }
    u32 got = Mp3ReadSource(mp, mp->reservoir + mp->resFill, (u32)length, -1);
    // The reservoir reads zeros wherever the data held end.
    memset(mp->reservoir + mp->resFill + got, 0, sizeof(mp->reservoir) - (size_t)(mp->resFill + (i32)got));
    mp->streamPos += length;
    i32 prevFill = mp->resFill;
    mp->resFill += length;
    mp->resBitPos = (prevFill - mp->mainDataBegin) * 8;
    if (mp->resBitPos < 0)
        return 1;

    for (int gr = 0; gr < mp->granules; ++gr) {
        i16 coded[2][578];
        int start = mp->produced;
        Mp3DecodeGranule(mp, gr, coded, (i16 *)(mp->staging + mp->produced));
        mp->produced += 1152 * mp->channels;
        MatchChannels(mp, start);
    }
    return 1;
}
