// CptKey: the cipher key objects behind HCryptKey handles (internal to the crypt module).
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

// Handles of cipher keys are looked up with this key; another type's handle fails.
#define CPT_HANDLE_KEY HANDLE_KEY('c', 'r', 'y', 'p')

class CCryptKey : public CRefObj {
public:
    ~CCryptKey () override {}
    // out := `bytes` bytes of in enciphered (or deciphered) with the key's
    // running state.
    virtual void Process (TArray<u8> * out, unsigned bytes, const void * in) = 0;
};

// An RC4 key scheduled from bytes > 0 bytes of material.
CCryptKey * CptRc4Create (unsigned bytes, const u8 * key);
