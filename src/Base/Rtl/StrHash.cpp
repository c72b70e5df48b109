// StrHash: 32-bit hashes of wide and narrow text, byte buffers and 32-bit ids.
#include "Base/Rtl/Hash.h"

// Mixing words of the string hashes, picked by the low bits of the running state.
static const u32 s_strMix[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};

// The byte-hash table R, shared with the compressor's match finder. The values
// are never stored or sent; only their mixing and distinctness matter.
const u32 g_hashDataTable[256] = {
    0x2EB3C21D, 0xA6F1D482, 0xBE24628F, 0x35699E30, 0xC87EE224, 0x04BA0097,
    0x791F0EAF, 0xA162D466, 0x04A4EC9D, 0x9DD585B7, 0x7E30454E, 0x12C13BE5,
    0x9267A077, 0xB7FBB3B7, 0xFB7B5BAA, 0xB3E592E9, 0xAC4AF2A9, 0x83171A6F,
    0xE8183471, 0x6A0F2189, 0xCB0C3020, 0x2CF379ED, 0xC1009E43, 0xE2AF3DE8,
    0x239095E1, 0x91CDF304, 0x63B582A7, 0x0149F216, 0x2CF18745, 0x131B79FA,
    0xCE584872, 0x28711086, 0x11C01B9F, 0x2C3938F2, 0xF40D458F, 0x7BB3864E,
    0xC293C86D, 0x770F25CD, 0x6AD01B37, 0x197B94C4, 0x3A2458BA, 0x2B11D3EA,
    0xDBD70853, 0x3F429F01, 0xAC7C2A25, 0xFD724056, 0xF61DDBA6, 0xC7AA8A57,
    0x5A16D95C, 0x3C780D1C, 0x61A6233A, 0x1A6CE396, 0xF500310F, 0x7A2D78ED,
    0xE413EEC2, 0x4EBD89B2, 0xC8001D08, 0xCFF03FA4, 0x92C3D851, 0x09322725,
    0x3FA04AC5, 0x9CACDBC2, 0x288F20D9, 0x92FE1CAC, 0x73558C39, 0x27AAF82F,
    0x02693709, 0x8AE8F231, 0xE5BDF081, 0x040E8FE8, 0x9298FAC2, 0x161A4F10,
    0x7E418083, 0xBBF5B9BF, 0x882BC51A, 0x195EAA0F, 0x6F25D4F5, 0x17EDD3ED,
    0x35E934DF, 0x87487AD5, 0x06B695D2, 0x3863A447, 0x4E219888, 0x429A2347,
    0x2013E92C, 0xABB62AC3, 0xD45DE063, 0xB8DFBACF, 0x305979BA, 0xF693488B,
    0x11F31059, 0xD6AEE69C, 0x8C3E81F5, 0xF16FBA74, 0x2657E0A0, 0xC633CD51,
    0x505F9EE0, 0x51FF0F78, 0x7ACAAC0E, 0xD9FA9250, 0x32D83F9F, 0xED42286A,
    0x111105D0, 0x2378F372, 0x3BCECC25, 0x72FA4DF9, 0x83109BDB, 0x8DB2E3D0,
    0xE30E6878, 0x0134B24F, 0x458159AF, 0x9B2010C3, 0xE869E9B5, 0x4CAA9BCD,
    0xA4079CEA, 0x13DF1E64, 0xA3E9A0CB, 0x769A5DCA, 0x253688EE, 0xD1BC6B72,
    0x9BE16487, 0x36D7D7CF, 0x24E9E959, 0x17E6B05D, 0x218F16CC, 0xC1F17644,
    0xA7655B5C, 0xB1636C0B, 0x81BC3741, 0x6326AFD8, 0x7E3EED04, 0x0815DD5F,
    0xEB66FDC3, 0xA10E3B0F, 0x77C4E6DE, 0xBC82AC72, 0xBAAB732A, 0xAFA018CE,
    0x30C519E5, 0x4F09EFBD, 0x079126C6, 0x27C7B5F3, 0x7844F4F6, 0xD89E7389,
    0x72D142ED, 0x3CC64469, 0xCEB8F704, 0x5D83438B, 0x7E8D35D2, 0x796B8D28,
    0xDA21F9DA, 0xCEDD2DB2, 0xDB6C130E, 0xB6E74A5D, 0x8A6900D8, 0x5C7F16D8,
    0x8E208257, 0x014314E7, 0x1C8A44A4, 0xBFDF01B5, 0x674B10C9, 0x2BDA8EE0,
    0x9A8F9F53, 0x31343E0A, 0x96FE1D7B, 0x2FF6A4C0, 0xBD68E905, 0x1B62F775,
    0x60780BCD, 0xEB0FFEAB, 0x49A1D6F6, 0x98297E31, 0x9225756D, 0xC0D3A15A,
    0x42A6FA72, 0xAC21DD0D, 0x4C0E4E68, 0x64483B2C, 0xB25ED90A, 0x6831C11E,
    0xEA011214, 0x20E0ADBB, 0x39C8B36B, 0x5780D05C, 0x054096A0, 0x66F43DBB,
    0x1D578586, 0x92168163, 0x47D104B0, 0x3B897D35, 0x63634ECB, 0xDBC267DF,
    0xC6080447, 0x6EBC3808, 0x4676535E, 0x0AF181DC, 0xEA066E07, 0xD69296D7,
    0xCD801AF1, 0xE97334A2, 0x0F2E4CAC, 0x5786833A, 0xA2D4E4E4, 0x2CA3BC4E,
    0x56942748, 0x87F8B3C8, 0x27817F6F, 0x6602C707, 0x7B8F15E5, 0x6DC909F8,
    0x166383B1, 0x66499137, 0x5457660E, 0xBB7434D1, 0x1A55BE47, 0x8A9DC0EB,
    0xADAE7F3F, 0xA180B5AA, 0xFF9EDC5E, 0xC039CD97, 0x02B0DA9D, 0x308CDD76,
    0x59BE4E72, 0x827ED643, 0x2793D828, 0xA18E778D, 0xC3B488EE, 0x7A19BAE9,
    0x8DAE0CF3, 0x3BC3C82A, 0x6723B1ED, 0xD39AAC18, 0x1131EBD7, 0x9155B0C8,
    0xA993061E, 0xA8361DE0, 0xA274D28C, 0x11C5BA47, 0xFF38BBD1, 0xC3CDDE3F,
    0x1F9C58D5, 0xFF2E95E8, 0x711F6CAD, 0x4CC0BE0A, 0x8FAA5982, 0x6A1F5773,
    0x02312E1F, 0xC7B255DA, 0x4B7AEADB, 0xF247BD0F, 0x1F8E81DB, 0x1DFEC1E0,
    0x4CE7460E, 0xDD0B9B86, 0x3832536D, 0xE7040070,
};

static const u32 STR_HASH_H = 0xE2C15C9D;
static const u32 STR_HASH_R = 0x325D1EAE;
static const u32 STR_HASH_A = 0x2170A28A;

// One step of the string hash; the character arrives already widened.
static inline void StrHashStep (u32 c, u32 * h, u32 * r, u32 * a) {
    *h = c ^ (*h << 3);
    *a += s_strMix[*h & 15];
    *r ^= *a + *h;
}

u32 StrHash (const wchar_t * str, size_t chars) {
    u32 h = STR_HASH_H, r = STR_HASH_R, a = STR_HASH_A;
    for (; chars && *str; --chars, ++str)
        StrHashStep((u16)*str, &h, &r, &a);
    return r;
}

u32 StrHashA (const char * str, size_t chars) {
    u32 h = STR_HASH_H, r = STR_HASH_R, a = STR_HASH_A;
    // Narrow characters are signed: bytes above 0x7F widen to 0xFFFFFF80 and up.
    for (; chars && *str; --chars, ++str)
        StrHashStep((u32)(i32)(i8)*str, &h, &r, &a);
    return r;
}

u32 StrHashI (const wchar_t * str, size_t chars) {
    u32 h = STR_HASH_H, r = STR_HASH_R, a = STR_HASH_A;
    for (; chars && *str; --chars, ++str) {
        u32 c = (u16)*str;
        // Folding to upper case is part of the hash values: keys hashed in one
        // place are looked up in another, so the direction must never change.
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        StrHashStep(c, &h, &r, &a);
    }
    return r;
}

u32 HashDataContinue (u32 hash, const void * data, size_t bytes) {
    const u8 * p = (const u8 *)data;
    for (size_t i = 0; i < bytes; ++i)
        hash += g_hashDataTable[hash >> 24] ^ g_hashDataTable[p[i]] ^ (hash >> 6);
    return hash;
}

u32 HashData (const void * data, unsigned bytes) {
    return HashDataContinue(STR_HASH_R, data, bytes);
}

u32 HashDword (u32 value) {
    // Least significant byte first, whatever the machine's byte order.
    u8 bytes[4] = { (u8)value, (u8)(value >> 8), (u8)(value >> 16), (u8)(value >> 24) };
    return HashData(bytes, sizeof(bytes));
}
