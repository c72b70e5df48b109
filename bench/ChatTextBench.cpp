// ChatTextBench: the chat word filter and the chat script check against a plain copy of the same lines.
#include "Bench.h"
#include "Net/Const/ConstFilterChat.h"
#include "Net/GameLib/GmChatText.h"

#include <random>
#include <string.h>
#include <vector>

// 10,000 lines of 60 characters: mostly plain words, a listed word now and
// then, a little punctuation, kana and capitals, as chat looks.
static const unsigned LINES      = 10000;
static const unsigned LINE_CHARS = 60;
static const unsigned LINE_SIZE  = LINE_CHARS + 1;
// What each line may cost at most.
static const double   TARGET_NS  = 2000.0;

static std::vector<wchar_t> MakeLines () {
    static const wchar_t * words[] = { L"hello", L"there", L"Party", L"anyone", L"for", L"the", L"quest", L"lfg",
                                       L"blorf", L"Zib", L"ok!", L"trade?", L"\u3042\u308A\u304C\u3068\u3046",
                                       L"\u30CC\u30E2\u30E9", L"wts", L"gg,", L"brb..." };
    std::mt19937         rng(60);
    std::vector<wchar_t> lines(LINES * LINE_SIZE);
    for (unsigned l = 0; l < LINES; ++l) {
        wchar_t * line = &lines[l * LINE_SIZE];
        unsigned  at   = 0;
        while (at < LINE_CHARS) {
            const wchar_t * word = words[rng() % (sizeof(words) / sizeof(words[0]))];
            for (unsigned k = 0; word[k] && at < LINE_CHARS; ++k)
                line[at++] = word[k];
            if (at < LINE_CHARS)
                line[at++] = L' ';
        }
        line[LINE_CHARS] = 0;
    }
    return lines;
}

static void Verdict (const char * name, double seconds) {
    double ns = seconds * 1e9 / LINES;
    printf("%-34s %9.2f ns/line   target under %.0f ns/line: %s\n", name, ns, TARGET_NS,
           ns < TARGET_NS ? "met" : "MISSED");
}

int main () {
    const std::vector<wchar_t> lines = MakeLines();
    std::vector<wchar_t>       work(lines.size());

    // The reference: each line copied as it is.
    double copy = BenchTime([&] {
        for (unsigned l = 0; l < LINES; ++l)
            memcpy(&work[l * LINE_SIZE], &lines[l * LINE_SIZE], LINE_SIZE * sizeof(wchar_t));
        BenchKeep(work);
    });

    // The filter works in place: each line is copied first, as the chat
    // window does before it shows a received line.
    double filter = BenchTime([&] {
        for (unsigned l = 0; l < LINES; ++l) {
            wchar_t * line = &work[l * LINE_SIZE];
            memcpy(line, &lines[l * LINE_SIZE], LINE_SIZE * sizeof(wchar_t));
            ConstFilterChatText(line, 3);
        }
        BenchKeep(work);
    });

    unsigned refused = 0;
    double   sanitize = BenchTime([&] {
        for (unsigned l = 0; l < LINES; ++l) {
            unsigned failed;
            refused += GmChatTextSanitize(&work[l * LINE_SIZE], &lines[l * LINE_SIZE], LINE_SIZE, 0, false, &failed)
                       != 0;
        }
        BenchKeep(work);
    });
    BenchKeep(refused);

    BenchReport("ConstFilterChatText (level 3)", filter, "plain copy of the line", copy, LINES);
    BenchReport("GmChatTextSanitize (region 0)", sanitize, "plain copy of the line", copy, LINES);
    Verdict("ConstFilterChatText", filter);
    Verdict("GmChatTextSanitize", sanitize);
    return 0;
}
