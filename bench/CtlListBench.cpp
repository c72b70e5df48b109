// CtlListBench: 10,000 one-column rows inserted into a multi-column list, each a coded text (a cached string
// record with the row's name as its parameter) decoded for its cell, and the list's first page drawn; against the
// same coded texts decoded into a std::vector and the rows of one page measured with FrameMeasureText.
#include "Bench.h"
#include "BenchFrame.h"

#include "Engine/Controls/Ctl.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"

#include <random>
#include <string>
#include <vector>

static const unsigned kRows = 10000;
static const Vec2     kSize = { 300, 400 };
// Best of more runs than usual: the work is short and the machine may be busy.
static const int kRuns = 9;

// The texts the list hands to its text layer while it draws.
static unsigned s_drawnTexts;

static i32 CountDrawnTexts (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == CTL_LIST_MSG_DRAW_TEXT)
        ++s_drawnTexts;
    return FrameCallNext(hdr, data, result);
}

static const unsigned kPerFile = 1024;

// A string file whose record 0 is its first parameter and nothing else.
static std::vector<unsigned char> StringFile () {
    std::vector<unsigned char> file;
    for (unsigned id = 0; id < kPerFile; ++id) {
        std::wstring  text      = id ? std::wstring() : std::wstring(L"%str1%");
        unsigned      bytes     = 6 + 2 * (unsigned)text.size();
        unsigned char header[6] = { (unsigned char)bytes, (unsigned char)(bytes >> 8), 0, 0, 16, 0 };
        file.insert(file.end(), header, header + 6);
        for (wchar_t unit : text) {
            file.push_back((unsigned char)unit);
            file.push_back((unsigned char)(unit >> 8));
        }
    }
    return file;
}

static size_t s_delivered;

static void Delivered (void *, const wchar_t * text) {
    s_delivered += 1 + wcslen(text);
}

static void DecodedInto (void * param, const wchar_t * text) {
    ((std::vector<std::wstring> *)param)->push_back(text);
}

int main () {
    if (!BenchFrameStart("CtlListBench", true))
        return 1;
    FrameComputeMetrics(1024, 768, 1.0f);
    FrameFontInitialize(0, 0, 0, 0, Coord2u { 10, 14 }, 0, nullptr, nullptr, 0);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"VdCtlListBench.str";
    {
        std::vector<unsigned char> bytes = StringFile();
        HANDLE                     h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD                      written;
        WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(h);
    }
    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    TextSetDownloadFunc(nullptr, kPerFile);
    const wchar_t * files[] = { path.c_str() };
    TextSetStringFiles(0, 1, files);

    // Names and numbers like "qkzt 417", each also as a coded string naming record 0 with the text as parameter.
    std::mt19937              random(46);
    std::vector<std::wstring> texts;
    std::vector<TextBuffer>   coded(kRows);
    for (unsigned i = 0; i < kRows; ++i) {
        wchar_t text[32];
        swprintf(text, 32, L"%c%c%c%c %u", L'a' + (wchar_t)(random() % 26), L'a' + (wchar_t)(random() % 26),
                 L'a' + (wchar_t)(random() % 26), L'a' + (wchar_t)(random() % 26), (unsigned)(random() % 1000));
        texts.push_back(text);
        TextBuildIntoParams(&coded[i], 0, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
    }
    // The string file is read and its record cached before anything is timed.
    TextDecode(coded[0].Data(), Delivered, nullptr);
    for (unsigned wait = 0; !s_delivered && wait < 10000; ++wait) {
        Sleep(1);
        TextCacheAge(32);
    }
    if (!s_delivered) {
        printf("CtlListBench: the string file was never read\n");
        BenchFrameStop();
        return 1;
    }

    FrameId list = 0;
    auto    make = [&] {
        if (list)
            FrameDestroy(list);
        list = FrameCreate(0, 0, 4, CtlListProc, nullptr, nullptr);
        FrameAddClass(list, CountDrawnTexts, 0);
        FrameSetRect(list, Vec2 { 100, 100 }, kSize);
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
        s_drawnTexts = 0;
    };
    CtlListItem item = {};
    item.fieldMask   = CtlListItem::FIELD_TEXT;
    auto fillList    = [&] {
        for (TextBuffer & text : coded) {
            item.text = text.Data();
            FrameSend(list, CTL_LIST_MSG_INSERT_ROW, &item, nullptr);
        }
        FrameLayoutProcess();
        FrameContentUpdate(0.016f);
    };
    double fill = BenchTimeAfter(make, fillList, kRuns);
    u32    rows = 0;
    FrameSend(list, CTL_LIST_MSG_GET_ROW_COUNT, &rows, nullptr);
    const unsigned drawn     = s_drawnTexts;
    wchar_t        first[32] = L"";
    CtlListItem    get       = {};
    get.fieldMask            = CtlListItem::FIELD_TEXT;
    get.textChars            = 32;
    get.text                 = first;
    FrameSend(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);

    // The reference decodes the same coded texts, as the list must, and measures as many rows as the list drew: a
    // page.
    std::vector<std::wstring> work;
    float                     height    = 0;
    auto                      fillPlain = [&] {
        for (TextBuffer & text : coded)
            TextDecode(text.Data(), DecodedInto, &work);
        height = 0;
        for (unsigned i = 0; i < drawn && i < work.size(); ++i) {
            const FrameRectF rect = { 0, 0, kSize.x, kSize.y };
            height += FrameMeasureText(list, work[i].c_str(), (u32)-1, rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr).y;
        }
    };
    double plain = BenchTimeAfter([&] { work = std::vector<std::wstring>(); }, fillPlain, kRuns);
    BenchKeep(work);
    BenchKeep(height);

    BenchReport("10,000 rows inserted, a page drawn", fill, "decoded into a std::vector, a page measured", plain, kRows);
    printf("goal: ratio within 3: %s\n", fill <= 3.0 * plain ? "met" : "missed");
    printf("checks: %u rows in the list, %u rows drawn on the page, the first row's text %s, %s texts decoded by the "
           "reference\n",
           rows, drawn, texts[0] == first ? "decoded" : "wrong", work == texts ? "the same" : "other");

    DeleteFileW(path.c_str());
    BenchFrameStop();
    return 0;
}
