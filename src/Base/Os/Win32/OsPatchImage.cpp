// OsPatchImage: the self-update's checks of a received executable image.
#include "Base/Os/Win32/OsPatch.h"

#include "Base/Rtl/Crc.h"

#include <string.h>

// The parts of the PE format the checks read. The image is outside data, so
// it is read at these offsets rather than through the system's structures.
static const unsigned kDosPeOffset           = 0x3c;    // where the MZ header keeps the PE header's offset
static const unsigned kPeSignatureBytes      = 4;       // "PE\0\0"
static const unsigned kFileHeaderBytes       = 20;
static const unsigned kFileMachine           = 0;       // offsets within the file header
static const unsigned kFileSections          = 2;
static const unsigned kFileOptionalBytes     = 16;
static const unsigned kFileCharacteristics   = 18;
static const u16      kMachineAmd64          = 0x8664;
static const u16      kCharExecutable        = 0x0002;
static const u16      kCharDll               = 0x2000;
static const unsigned kOptionalHeader64Bytes = 240;     // the whole PE32+ optional header with its 16 directories
static const u16      kOptionalMagic64       = 0x20b;
static const unsigned kSectionHeaderBytes    = 40;
static const unsigned kSectionRawSize        = 16;      // offsets within a section header
static const unsigned kSectionRawPointer     = 20;

static u32 ReadU32 (const u8 * p) {
    u32 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

static u16 ReadU16 (const u8 * p) {
    u16 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// Whether the image is a whole x86-64 image of the kind asked for: a
// program, or (dll) a library.
static bool IsWholeImage (const void * image, unsigned size, bool dll) {
    const u8 * bytes = (const u8 *) image;
    if (!bytes || size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;

    u32 pe = ReadU32(bytes + kDosPeOffset);
    // Signature, file header and the start of the optional header.
    if (pe > size || size - pe < kPeSignatureBytes + kFileHeaderBytes + 2)
        return false;
    if (memcmp(bytes + pe, "PE\0\0", kPeSignatureBytes))
        return false;
    const u8 * fileHeader = bytes + pe + kPeSignatureBytes;
    u16 machine        = ReadU16(fileHeader + kFileMachine);
    u16 sections       = ReadU16(fileHeader + kFileSections);
    u16 optionalBytes  = ReadU16(fileHeader + kFileOptionalBytes);
    u16 characteristic = ReadU16(fileHeader + kFileCharacteristics);
    if (machine != kMachineAmd64 || !sections)
        return false;
    if (!(characteristic & kCharExecutable) || ((characteristic & kCharDll) != 0) != dll)
        return false;

    u64 optionalAt = (u64) pe + kPeSignatureBytes + kFileHeaderBytes;
    if (optionalBytes < kOptionalHeader64Bytes || optionalAt + optionalBytes > size)
        return false;
    if (ReadU16(bytes + optionalAt) != kOptionalMagic64)
        return false;

    // Every section's raw data must lie within the image: a cut download
    // would otherwise start and fault in its missing part.
    u64 sectionAt = optionalAt + optionalBytes;
    if (sectionAt + (u64) sections * kSectionHeaderBytes > size)
        return false;
    for (unsigned i = 0; i < sections; ++i) {
        const u8 * header = bytes + sectionAt + (u64) i * kSectionHeaderBytes;
        if ((u64) ReadU32(header + kSectionRawPointer) + ReadU32(header + kSectionRawSize) > size)
            return false;
    }
    return true;
}

bool OsPatchIsExecutableImage (const void * image, unsigned size) {
    return IsWholeImage(image, size, false);
}

bool OsPatchIsLibraryImage (const void * image, unsigned size) {
    return IsWholeImage(image, size, true);
}

bool OsPatchCheckImage (const void * image, unsigned size, unsigned expectedSize, u32 expectedCrc) {
    if (!image || size != expectedSize)
        return false;
    if (CrcUpdate(0, image, size) != expectedCrc)
        return false;
    return OsPatchIsExecutableImage(image, size);
}
