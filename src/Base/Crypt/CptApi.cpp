// CptApi: the crypt services' algorithm switch for hashing and cipher key handles.
#include "Base/Crypt/Cpt.h"
#include "Base/Crypt/CptKey.h"
#include "Base/Rtl/Assert.h"

void CptHash (unsigned algorithm, void * digest, unsigned count, const unsigned sizes[], const void * const buffers[]) {
    switch (algorithm) {
        case CPT_ALG_SHA1: {
            CptSha1Context context;
            CptSha1Init(&context, (u32 *)digest);
            for (unsigned k = 0; k < count; ++k)
                CptSha1Update(&context, (u32 *)digest, buffers[k], sizes[k]);
            CptSha1Final(&context, (u32 *)digest);
        }
        break;

        case CPT_ALG_SHA256: {
            CptSha256Context context;
            CptSha256Init(&context);
            for (unsigned k = 0; k < count; ++k)
                CptSha256Update(&context, buffers[k], sizes[k]);
            CptSha256Final(&context, (u8 *)digest);
        }
        break;

        DEFAULT_FATAL(algorithm);
    }
}

void CptProcessV (unsigned algorithm, void * digest, unsigned bytes, const void * data) {
    CptHash(algorithm, digest, 1, &bytes, &data);
}

HCryptKey CptKeyCreate (unsigned algorithm, unsigned bytes, const void * data) {
    CCryptKey * key;
    switch (algorithm) {
        case CPT_ALG_RC4:
            ASSERT(bytes);
            ASSERT(data);
            key = CptRc4Create(bytes, (const u8 *)data);
        break;

        DEFAULT_FATAL(algorithm);
    }
    return HandleCreate(key, "HCryptKey", CPT_HANDLE_KEY, nullptr, nullptr);
}

void CptProcess (HCryptKey key, TArray<u8> * out, unsigned bytes, const void * in) {
    CCryptKey * object = static_cast<CCryptKey *>(HandleGetObject(key, CPT_HANDLE_KEY));
    ASSERT(object);
    ASSERT(out);
    ASSERT(in || !bytes);
    object->Process(out, bytes, in);
}
