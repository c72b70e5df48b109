// OsStress: the floating-point stress test of the stress option, a time slice per frame.
// It catches faulty or overheating processors and memory.
#include "Base/Os/Win32/OsStressInt.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Mem.h"
#include "Base/Os/Win32/Win32ForTest.h"

#include <stdlib.h>
#include <string.h>

#define STRESS_MIN_STEPS  10
#define STRESS_FILL_PHASE (-1)

static double *       s_cells;
static unsigned       s_block;
static int            s_pass = STRESS_FILL_PHASE;
static u32            s_hash[STRESS_BLOCKS];
static u32            s_stepTotal;
static u32            s_timeTotal;
static bool           s_failed;
static ExeTimePrecise s_clock;

static void FreeCells () {
    MemFree(s_cells);
    s_cells = nullptr;
}

// False when the block's hash shows a fault.
static bool Step () {
    double * cells = s_cells + (size_t)s_block * STRESS_BLOCK_CELLS;
    if (s_pass == STRESS_FILL_PHASE) {
        OsStressFill(cells);
        if (++s_block == STRESS_BLOCKS) {
            s_block = 0;
            s_pass  = 0;
            memset(s_hash, 0, sizeof(s_hash));
        }
        return true;
    }

    u32 hash          = OsStressRounds(cells, s_hash[s_block]);
    s_hash[s_block]   = hash;
    if (hash != OsStressExpected((unsigned)s_pass))
        return false;
    if (++s_block == STRESS_BLOCKS) {
        s_block = 0;
        if (++s_pass == STRESS_PASSES)
            s_pass = STRESS_FILL_PHASE;
    }
    return true;
}

bool OsRunHardwareCheck (unsigned msPerFrame) {
    if (!s_cells) {
        s_cells = (double *)MEM_ALLOC((size_t)STRESS_BLOCKS * STRESS_BLOCK_CELLS * sizeof(double));
        atexit(FreeCells);
        ExeTimeInitPrecise(&s_clock);
        s_block     = 0;
        s_pass      = STRESS_FILL_PHASE;
        s_stepTotal = 0;
        s_timeTotal = 0;
        memset(s_hash, 0, sizeof(s_hash));
    }
    if (s_failed)
        return false;

    u64 steps = STRESS_MIN_STEPS;
    if (s_timeTotal)
        steps = (u64)msPerFrame * s_stepTotal / s_timeTotal;
    if (steps < STRESS_MIN_STEPS)
        steps = STRESS_MIN_STEPS;
    // The rate is measured from 32-bit totals; a slice past them is no slice.
    if (steps > 0xFFFFFFFFu)
        steps = 0xFFFFFFFFu;

    u32 start = ExeTimeGetPreciseMs(&s_clock);
    u32 done  = 0;
    while (done < steps) {
        ++done;
        if (!Step()) {
            s_failed = true;
            break;
        }
    }
    u32 spent = ExeTimeGetPreciseMs(&s_clock) - start;

    if (s_stepTotal + done < s_stepTotal || s_timeTotal + spent < s_timeTotal) {
        s_stepTotal = 0;
        s_timeTotal = 0;
    }
    s_stepTotal += done;
    s_timeTotal += spent;
    return !s_failed;
}

//============================================================================
// Test seams
//============================================================================
void OsStressGetStateForTest (int * pass, unsigned * block, u32 * stepTotal) {
    *pass      = s_pass;
    *block     = s_block;
    *stepTotal = s_stepTotal;
}

void OsStressResetForTest () {
    s_failed    = false;
    s_block     = 0;
    s_pass      = STRESS_FILL_PHASE;
    s_stepTotal = 0;
    s_timeTotal = 0;
    memset(s_hash, 0, sizeof(s_hash));
}

void OsStressCorruptForTest (unsigned cell) {
    if (s_cells && cell < STRESS_BLOCKS * STRESS_BLOCK_CELLS)
        s_cells[cell] += 1.0;
}

u32 OsStressExpectedForTest (unsigned pass) {
    return pass < STRESS_PASSES ? OsStressExpected(pass) : 0;
}

u32 OsStressRoundsForTest (double * cells, u32 hash) {
    return OsStressRounds(cells, hash);
}
