// TextBench: decoding cached coded strings with a number, a text parameter and fix-up tags, against swprintf
// writing the same final texts.
#include "Bench.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"

#include <stdio.h>
#include <string>
#include <vector>
#include <wchar.h>

namespace {

const unsigned kStrings   = 10000;
const unsigned kRecords   = 64;       // distinct string ids the coded strings name
const unsigned kPerFile   = 1024;

// Record i: "%str1% found [the] box of %num1% coin[s] (i)."
std::wstring RecordText (unsigned i) {
    return L"%str1% found [the] box of %num1% coin[s] (" + std::to_wstring(i) + L").";
}

std::vector<unsigned char> StringFile () {
    std::vector<unsigned char> file;
    for (unsigned id = 0; id < kPerFile; ++id) {
        std::wstring text  = id < kRecords ? RecordText(id) : std::wstring();
        unsigned     bytes = 6 + 2 * (unsigned)text.size();
        unsigned char header[6] = { (unsigned char)bytes, (unsigned char)(bytes >> 8), 0, 0, 16, 0 };
        file.insert(file.end(), header, header + 6);
        for (wchar_t unit : text) {
            file.push_back((unsigned char)unit);
            file.push_back((unsigned char)(unit >> 8));
        }
    }
    return file;
}

size_t s_delivered;

void BenchResult (void *, const wchar_t * text) {
    s_delivered += wcslen(text);
}

}  // namespace

int main () {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"VdTextBench.str";
    {
        std::vector<unsigned char> bytes = StringFile();
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD  written;
        WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(h);
    }

    // The product's path: a property context with its text context, a string
    // file on disk (no download) and coded strings built by the build operations.
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    TextSetStringCount(TEXT_STRING_COUNT, nullptr);
    TextSetDownloadFunc(nullptr, kPerFile);
    const wchar_t * files[] = { path.c_str() };
    TextSetStringFiles(0, 1, files);

    std::vector<TextBuffer>   coded(kStrings);
    std::vector<std::wstring> names(kStrings);
    for (unsigned i = 0; i < kStrings; ++i) {
        names[i] = L"Player" + std::to_wstring(i);
        TextBuildIntoParams(&coded[i], i % kRecords, TEXT_PARAM_STR1, names[i].c_str(), TEXT_PARAM_NUM1, i * 37u,
                            TEXT_PARAM_END);
    }
    // The first pass reads the file and caches every record.
    for (unsigned i = 0; i < kStrings; ++i)
        TextDecode(coded[i].Data(), BenchResult, nullptr);
    for (unsigned wait = 0; !s_delivered && wait < 10000; ++wait) {
        Sleep(1);
        TextCacheAge(32);
    }
    if (!s_delivered) {
        printf("the string file was never read\n");
        return 1;
    }

    double ours = BenchTime([&] {
        for (unsigned i = 0; i < kStrings; ++i)
            TextDecode(coded[i].Data(), BenchResult, nullptr);
    });

    // The same final texts written directly.
    wchar_t out[256];
    double  reference = BenchTime([&] {
        for (unsigned i = 0; i < kStrings; ++i) {
            unsigned n     = i * 37u;
            unsigned chars = n >= 1000 ? (unsigned)swprintf(out, 256, L"%ls found the box of %u,%03u coins (%u).",
                                                            names[i].c_str(), n / 1000, n % 1000, i % kRecords)
                                       : (unsigned)swprintf(out, 256, L"%ls found the box of %u coins (%u).",
                                                            names[i].c_str(), n, i % kRecords);
            s_delivered += chars;
        }
    });
    BenchReport("TextDecode (cached, 2 parameters)", ours, "swprintf of the same texts", reference, kStrings);
    printf("goal: within 20x of the reference\n");

    PropContextSet(nullptr);
    PropContextDestroy(context);
    DeleteFileW(path.c_str());
    return s_delivered ? 0 : 1;
}
