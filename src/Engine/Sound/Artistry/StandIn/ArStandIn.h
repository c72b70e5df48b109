// ArStandIn: the test switch of the tests' own ds_Valdren.dll, a music library that plays a steady tone.
#pragma once

// The tone: 441 Hz, amplitude 8,000, 16-bit stereo at 22,050 samples per second.
#define AR_STANDIN_RATE      22050
#define AR_STANDIN_PERIOD    50
#define AR_STANDIN_AMPLITUDE 8000

// Switch bits: recording, and the faults the stand-in shows while a bit is set.
enum {
    AR_STANDIN_RECORD          = 0x01, // one text line per library call, with its arguments
    AR_STANDIN_FAIL_INITIALIZE = 0x02, // ArtistryInitialize answers 0
    AR_STANDIN_FAIL_START      = 0x04, // ArtistryStart answers 0
    AR_STANDIN_OVERDELIVER     = 0x08, // ArtistryGetData fills the request but claims 64 bytes more
};

// Exported by ds_Valdren.dll; find them with GetProcAddress.
// Sets the switch bits, the level ArtistryGetVolume answers and the bytes a
// stream delivers before it ends (0: endless); answers the previous bits.
// Switching recording on starts an empty record.
typedef unsigned(__stdcall * ArStandInSetTestFn)(unsigned flags, int volume, unsigned endBytes);
// Copies the record (lines ending in '\n') into out, cut to size - 1 bytes and ended by a zero, empties
// it and answers its full length.
typedef unsigned(__stdcall * ArStandInTakeRecordFn)(char * out, unsigned size);
#define AR_STANDIN_SET_TEST    "VdArtistryStandInSetTest"
#define AR_STANDIN_TAKE_RECORD "VdArtistryStandInTakeRecord"
