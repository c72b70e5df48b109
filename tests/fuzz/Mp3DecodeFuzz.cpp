// Mp3DecodeFuzz: the MP3 decoder over untrusted streams, with every kernel choice.
#include "FuzzUtil.h"

#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/Mp3/Mp3ForTest.h"

#include <stdlib.h>

// The first byte: the processor bits to decode with; then the stream.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1)
        return 0;
    static Mp3State * s_state = (Mp3State *)malloc(sizeof(Mp3State));
    Mp3SetSimdForTest(data[0] & 7);
    Mp3Startup();
    FuzzBlock stream(data + 1, (unsigned)size - 1);
    if (!Mp3Open(s_state, stream.data, stream.bytes, nullptr))
        return 0;
    for (int frames = 0; frames < 2000; ++frames) {
        static u8 pcm[MP3_MAX_FRAME_PCM_BYTES];
        u8 * p = pcm;
        // Now and then a destination one byte short.
        u32 left = (frames % 7 == 6) ? MP3_MAX_FRAME_PCM_BYTES / 2 - 1 : MP3_MAX_FRAME_PCM_BYTES;
        int result = Mp3Decode(s_state, &p, &left);
        if (result == 0)
            break;
        FUZZ_CHECK(result == 1 || result == -2);
        FUZZ_CHECK(p - pcm <= MP3_MAX_FRAME_PCM_BYTES);
    }
    return 0;
}
