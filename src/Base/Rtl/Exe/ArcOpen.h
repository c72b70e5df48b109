// ArcOpen: turning an archive file into an open archive.
// Header, MFT and directory loading with their mending, the repair scan, and creation of a new archive.
#pragma once

#include "Base/Rtl/Exe/ArcEngine.h"

// The repair reads the file in chunks of this size; it is a multiple of
// every block size an open accepts, so block boundaries never straddle two
// chunks.
constexpr u32 ARC_REPAIR_CHUNK = 1 << 20;
// The file scan reports at least this many steps, so that a small file still
// moves the progress bar.
constexpr u32 ARC_REPAIR_MIN_FILE_STEPS = 10;

// Progress denominators of a repair of a file of the given length: the MFT
// scan's (0 when it is skipped) and the file scan's.
u64 ArcRepairMftSteps (u64 fileLength, bool scanMft);
u64 ArcRepairFileSteps (u64 fileLength);

// How a load of an MFT treats pieces that end beyond the file. The header's
// MFT must be whole; a copy found by the repair scan may name pieces that a
// truncation cut off, which the file scan then drops with their files.
enum EArcPieceBound {
    ARC_PIECES_IN_FILE,
    ARC_PIECES_MAY_BE_CUT,
};

// Reads the MFT at {offset, size} into the archive's entry array and checks
// it (size and count, location, descriptor and reserved entries, MFT check,
// pieces, chains). *generation receives the descriptor's generation once the
// descriptor is checked. Nothing else of the archive changes.
bool ArcMftRead (ExeArchive * archive, u64 offset, u32 size, EArcPieceBound bound, u32 * generation);

// True when the entries read by ArcMftRead come with a directory the archive
// can use: none is needed while no entry from 16 on is in use; otherwise
// entry 2 names a nonzero directory without trailer that lies in the file
// and passes its checks. Reads the directory; changes nothing.
bool ArcDirIsLoadable (ExeArchive * archive);

// Makes the entries read by ArcMftRead the archive's MFT and loads the
// directory beside it: free entries and free space are rebuilt; chains that
// run into another file are cut, stray entries freed, files whose trailer
// would be longer than its piece dropped, and disagreements between MFT and
// directory mended, each logged. False when the directory cannot be loaded
// or a lack of memory stops the load; *mended tells whether anything had to
// be mended.
bool ArcMftAdopt (ExeArchive * archive, bool * mended);

// Per entry, the used entry whose chain names it (0 for none), for walking
// from any stream back to its file's first stream; the caller frees it.
// Null when memory for it cannot be had.
u32 * ArcEntryPrevMap (const ExeArchive * archive);
// Removes the file that entry `index` belongs to: every id that names it
// and all its streams. An entry that no chain leads to from a first stream
// goes alone. Returns the first-stream entry, or 0 for such an entry.
u32   ArcFileDrop (ExeArchive * archive, u32 index, const u32 * prevMap);

// The repair, once the block size is known: with scanMft, the scan of the
// whole file for the newest intact MFT, then the check of every stored
// stream, dropping the files that fail. The progress procedure, if any,
// hears of every step and always of the end. False when no MFT was found.
bool ArcRepair (ExeArchive * archive, bool scanMft);

// Whether the last `extraBytes` bytes of a piece of `size` bytes form a
// trailer this version can act on: every record understood and the records
// filling the trailer exactly, and an expanded size that a decompressor can
// be asked for (not below the data before the trailer, not above the
// largest source the compressor takes). *expandedSize is 0 for plain data.
bool ArcTrailerIsSound (const void * trailer, unsigned extraBytes, u32 size, u32 * expandedSize);
