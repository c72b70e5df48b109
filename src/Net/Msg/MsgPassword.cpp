// MsgPassword: the password hash and proof with which the client shows that it knows an account's password.
#include "Net/Msg/Msg.h"

#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <string.h>

void GmPasswordHash (const wchar_t * accountName, const wchar_t * password, u32 hash[5]) {
    ASSERT(accountName);
    ASSERT(password);
    ASSERT(hash);
    // The servers keep this unsalted form; it cannot change without them.
    wchar_t  work[GM_PASSWORD_MAX_CHARS + GM_ACCOUNT_NAME_MAX_CHARS + 1];
    unsigned passwordChars = StrCopyLen(work, password, GM_PASSWORD_MAX_CHARS + 1);
    unsigned nameChars     = StrCopyLen(work + passwordChars, accountName, GM_ACCOUNT_NAME_MAX_CHARS + 1);
    // Only the name folds: account names are case-blind, passwords are not.
    StrLower(work + passwordChars, nameChars + 1);
    CptProcessV(CPT_ALG_SHA1, hash, (passwordChars + nameChars) * sizeof(wchar_t), work);
    MemZeroSecure(work, sizeof(work));
}

void GmPasswordProof (u32 salt, u32 serverValue, const u32 hash[5], u32 proof[5]) {
    ASSERT(hash);
    ASSERT(proof);
    u8 block[4 + 4 + CPT_SHA1_DIGEST_BYTES];
    // Little-endian whatever the host, as the server computes it.
    for (unsigned k = 0; k < 4; ++k) {
        block[k]     = (u8)(salt >> (8 * k));
        block[4 + k] = (u8)(serverValue >> (8 * k));
    }
    memcpy(block + 8, hash, CPT_SHA1_DIGEST_BYTES);
    CptProcessV(CPT_ALG_SHA1, proof, sizeof(block), block);
    MemZeroSecure(block, sizeof(block));
}
