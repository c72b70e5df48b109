// CharTextBench: 1,000 coded-text fragments of 121 characters joined by CharCliOnCodedTextFragment and delivered as one chat line by CharCliOnChatMessage, against appending the same fragments to a std::wstring.
#include "Bench.h"
#include "BenchCharAgents.h"

#include "Engine/Text/Text.h"
#include "Game/Char/CharCliText.h"

#include <string>
#include <vector>

static const unsigned FRAGMENTS       = 1000;
static const unsigned FRAGMENT_CHARS  = 121;
static const unsigned CHAT_CHANNEL    = 1;

int main () {
    PropContext * context = BenchCharContextCreate();

    // One coded text in 1,000 pieces: a reference to text 5 whose literal
    // parameter runs through every fragment and ends in the last.
    std::vector<std::wstring> fragments(FRAGMENTS);
    for (unsigned i = 0; i < FRAGMENTS; ++i) {
        std::wstring & fragment = fragments[i];
        if (i == 0)
            fragment = std::wstring{ (wchar_t)(0x100 + 5), (wchar_t)(0x100 + 7) };
        while (fragment.size() < FRAGMENT_CHARS - (i + 1 == FRAGMENTS ? 1 : 0))
            fragment += (wchar_t)(L'a' + (fragment.size() + i) % 26);
        if (i + 1 == FRAGMENTS)
            fragment += (wchar_t)1;
    }

    // The line's temporary text lives until the frame's clean-up.
    double ours = BenchTimeAfter([] { TextFrameCleanup(); }, [&] {
        for (const std::wstring & fragment : fragments)
            CharCliOnCodedTextFragment(fragment.c_str(), FRAGMENT_CHARS + 1);
        CharCliOnChatMessage(0, CHAT_CHANNEL);
    });
    std::wstring joined;
    double reference = BenchTimeAfter([&] { joined = std::wstring(); }, [&] {
        for (const std::wstring & fragment : fragments)
            joined.append(fragment);
        BenchKeep(joined.size());
    });
    BenchKeep(joined);
    BenchReport("coded text joined and delivered", ours, "std::wstring appends", reference, FRAGMENTS);
    printf("goal: ratio within 3: %s\n", ours <= 3.0 * reference ? "met" : "missed");

    TextFrameCleanup();
    BenchCharContextDestroy(context);
    return 0;
}
