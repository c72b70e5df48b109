// DiagScanFuzz: a web service's answer to the diagnostic tool, scanned for its body.
#include "FuzzUtil.h"

#include "Net/DiagLib/DiagScan.h"

#include <string>

// The input: the answer as received.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    FuzzBlock    answer(data, (unsigned)size);
    unsigned     bodyBytes = ~0u;
    const char * body      = DiagAnswerBody((const char *)answer.data, answer.bytes, &bodyBytes);

    // The same scan by the standard library.
    std::string text((const char *)data, size);
    size_t      open  = text.find("<body>");
    size_t      close = open == std::string::npos ? open : text.find("</body>", open + 6);
    if (close == std::string::npos) {
        FUZZ_CHECK(!body);
        return 0;
    }
    FUZZ_CHECK(body == (const char *)answer.data + open + 6);
    FUZZ_CHECK(bodyBytes == close - open - 6);
    return 0;
}
