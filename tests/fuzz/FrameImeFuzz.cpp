// FrameImeFuzz: the input-method notices' records from untrusted bytes: what a reader accepts lies inside the event's bytes.
#include "FuzzUtil.h"

#include "Engine/Frame/FrameInt.h"

// Input: one byte choosing the record (block, triple, reading, composition),
// then the event's bytes.

static bool FuzzImeInside (const FuzzBlock & event, const void * start, uint64_t bytes) {
    const uint8_t * p = (const uint8_t *)start;
    return p >= event.data && p <= event.data + event.bytes && bytes <= (uint64_t)(event.data + event.bytes - p);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    FuzzBlock event(data + 1, (unsigned)(size - 1));
    switch (data[0] & 3) {
        case 0: {
            FrameImeBlock msg;
            if (FrameImeReadBlock(event.data, event.bytes, &msg))
                FUZZ_CHECK(FuzzImeInside(event, msg.data, msg.words[7]));
            break;
        }
        case 1: {
            u32 words[3];
            if (FrameImeReadTriple(event.data, event.bytes, words))
                FUZZ_CHECK(event.bytes >= sizeof(words));
            break;
        }
        case 2: {
            FrameImeReading msg;
            if (FrameImeReadReading(event.data, event.bytes, &msg))
                FUZZ_CHECK(FuzzImeInside(event, msg.data, msg.words[3]));
            break;
        }
        default: {
            FrameImeComposition msg;
            if (FrameImeReadComposition(event.data, event.bytes, &msg)) {
                FUZZ_CHECK(FuzzImeInside(event, msg.text, (uint64_t)msg.length * 2));
                if (msg.attributes)
                    FUZZ_CHECK(FuzzImeInside(event, msg.attributes, msg.attributeBytes));
            }
            break;
        }
    }
    return 0;
}
