// SndFilter: the level meter the decode code runs a sound's samples through, read by the sound's level.
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

namespace {

class CSndLevelMeter : public SndFilter {
public:
    CSndLevelMeter () {
        m_refCount    = 1;
        m_format      = {};
        m_ringSize    = 0;
        m_readStep    = 0;
        m_ring        = nullptr;
        m_readIndex   = SND_FILTER_READ_RESET;
        m_writeIndex  = 0;
        m_blockLength = 0;
        m_blockCount  = 0;
        m_blockPeak   = 0.0f;
        m_level       = 0.0f;
        m_velocity    = 0.0f;
        m_hasData     = false;
        m_next        = nullptr;
    }
    ~CSndLevelMeter () override { MemFree(m_ring); }
    void Attach (const SndWaveFormat & format, u32 ringSize) override;
    void GetLevel (float * level) override;
    void Process (const i16 * samples, u32 bytes) override;
    void Reset () override { m_readIndex = SND_FILTER_READ_RESET; }
};

} // namespace

void CSndLevelMeter::Attach (const SndWaveFormat & format, u32 ringSize) {
    m_format   = format;
    m_ringSize = ringSize;
    // The engine's time as the first step makes the first reads jump to the
    // newest entry whatever was measured before.
    m_readStep = SndGetNowMs();
    Reset();
    MemFree(m_ring);
    m_ring        = ringSize ? (float *)MEM_ALLOCZ(ringSize * sizeof(float)) : nullptr;
    m_writeIndex  = 0;
    m_blockLength = format.samplesPerSec / 1000;
}

void CSndLevelMeter::Process (const i16 * samples, u32 bytes) {
    u32 count = bytes / sizeof(i16);
    for (u32 i = 0; i < count; ++i) {
        if (m_blockCount == m_blockLength) {
            // The level follows the block peaks with a limited acceleration,
            // so a meter rises slowly and falls more slowly still.
            float target = m_blockPeak / 32768.0f * 0.9f;
            float change = (target - m_level) - m_velocity;
            if (change < -0.00004f)
                change = -0.00004f;
            else if (change > 0.00009f)
                change = 0.00009f;
            m_velocity += change;
            m_level += m_velocity;
            if (m_level < 0.0f) {
                m_level    = 0.0f;
                m_velocity = 0.0f;
            }
            else if (m_level > 0.4f) {
                m_level    = 0.4f;
                m_velocity = 0.0f;
            }
            if (m_ring && m_ringSize) {
                m_ring[m_writeIndex % m_ringSize] = m_level;
                m_writeIndex                      = (m_writeIndex + 1) % m_ringSize;
            }
            m_blockCount = 0;
            m_blockPeak  = 0.0f;
        }
        ++m_blockCount;
        float magnitude = samples[i] < 0 ? -(float)samples[i] : (float)samples[i];
        if (magnitude > m_blockPeak)
            m_blockPeak = magnitude;
    }
    m_hasData = true;
}

void CSndLevelMeter::GetLevel (float * level) {
    ASSERT(level);
    if (!m_readStep || !m_hasData || !m_ring || !m_ringSize) {
        *level = m_level;
        return;
    }
    if (m_readIndex == m_writeIndex) {
        *level = 0.0f;
        return;
    }
    // The reset index may lie beyond a small ring.
    m_readIndex %= m_ringSize;
    *level = m_ring[m_readIndex];
    for (u32 step = 0; step < m_readStep && m_readIndex != m_writeIndex; ++step)
        m_readIndex = (m_readIndex + 1) % m_ringSize;
}

SndFilter * SndFilterCreate (unsigned kind) {
    ASSERT_TEXT(kind == 0, "0");
    return new CSndLevelMeter;
}

static SndFilter * ChainLast (SndFilter * chain) {
    while (chain && chain->m_next)
        chain = chain->m_next;
    return chain;
}

void SndFilterChainAddRef (SndFilter * chain) {
    if (SndFilter * last = ChainLast(chain))
        ++last->m_refCount;
}

void SndFilterChainRelease (SndFilter * chain) {
    SndFilter * last = ChainLast(chain);
    if (!last)
        return;
    ASSERT(last->m_refCount > 0);
    if (--last->m_refCount)
        return;
    // The last link is gone: unhook it from its predecessor.
    for (SndFilter * f = chain; f && f != last; f = f->m_next)
        if (f->m_next == last)
            f->m_next = nullptr;
    delete last;
}

void SndFilterChainSetReadStep (SndFilter * chain, u32 step) {
    for (SndFilter * f = chain; f; f = f->m_next)
        f->m_readStep = step;
}

void SndFilterChainProcess (SndFilter * chain, const i16 * samples, u32 bytes) {
    for (SndFilter * f = chain; f; f = f->m_next)
        f->Process(samples, bytes);
}

void SndFilterChainReset (SndFilter * chain) {
    for (SndFilter * f = chain; f; f = f->m_next)
        f->Reset();
}

void SndFilterChainAttach (SndFilter * chain, const SndWaveFormat & format, u32 ringSize) {
    for (SndFilter * f = chain; f; f = f->m_next)
        f->Attach(format, ringSize);
}
