// Profile: sections of string keys in UTF-16 "[section]" / "key=value" files.
#include "Base/Services/Profile.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <stddef.h>

namespace {

const wchar_t BYTE_ORDER_MARK = 0xFEFF;
const unsigned NAME_SLOTS     = 8;

//============================================================================
// The profile's records
//============================================================================
struct CProfKey {
    THashLink          m_link;
    wchar_t *          m_name;
    TArray<wchar_t *>  m_values;    // owned copies; null for a missing value

    explicit CProfKey (const wchar_t * name) : m_name(StrDup(name, __FILE__, __LINE__)) {}
    ~CProfKey () {
        for (wchar_t * value : m_values)
            MemFree(value);
        MemFree(m_name);
    }
    CProfKey (const CProfKey &)             = delete;
    CProfKey & operator= (const CProfKey &) = delete;

    const wchar_t * GetString () const { return m_name; }
};

struct CProfSection {
    THashLink                 m_link;
    wchar_t *                 m_name;
    HASH_DECL(CProfKey, m_link) m_keys;

    explicit CProfSection (const wchar_t * name) : m_name(StrDup(name, __FILE__, __LINE__)) {
        m_keys.HashSetSlotCount(NAME_SLOTS);
    }
    ~CProfSection () {
        while (CProfKey * key = m_keys.Head()) {
            m_keys.HashRemove(key);
            delete key;
        }
        MemFree(m_name);
    }
    CProfSection (const CProfSection &)             = delete;
    CProfSection & operator= (const CProfSection &) = delete;

    const wchar_t * GetString () const { return m_name; }
};

class CProfile : public CRefObj {
public:
    CProfile () { m_sections.HashSetSlotCount(NAME_SLOTS); }
    ~CProfile () override {
        for (HFile file : m_queued)
            HandleClose(file);
        while (CProfSection * section = m_sections.Head()) {
            m_sections.HashRemove(section);
            delete section;
        }
    }

    HASH_DECL(CProfSection, m_link) m_sections;     // in definition order
    TArray<HFile>                   m_queued;       // opened, waiting to be parsed
};

// Enumerators hold a handle of their own on the profile, so that it lives
// while they do.
class CProfEnum : public CRefObj {
public:
    explicit CProfEnum (HProfile profile) : m_profile(HandleDuplicate(profile)), m_last(nullptr) {}
    ~CProfEnum () override { HandleClose(m_profile); }

    HProfile m_profile;
    void *   m_last;        // the node last returned, null before the first; the next one is found from it
};

class CProfSectionEnum : public CProfEnum {
public:
    explicit CProfSectionEnum (HProfile profile) : CProfEnum(profile) {}
};

class CProfKeyEnum : public CProfEnum {
public:
    CProfKeyEnum (HProfile profile, CProfSection * section) : CProfEnum(profile), m_section(section) {}
    CProfSection * m_section;   // null: an unknown section, nothing to enumerate
};

//============================================================================
// Records by name
//============================================================================
CProfSection * FindSection (CProfile * prof, const wchar_t * name) {
    return prof->m_sections.HashFindStrI(name);
}

CProfSection * FindOrCreateSection (CProfile * prof, const wchar_t * name) {
    CProfSection * section = FindSection(prof, name);
    if (!section) {
        section = new CProfSection(name);
        prof->m_sections.HashAdd(section, StrHashI(section->m_name));
    }
    return section;
}

CProfKey * FindOrCreateKey (CProfSection * section, const wchar_t * name) {
    CProfKey * key = section->m_keys.HashFindStrI(name);
    if (!key) {
        key = new CProfKey(name);
        section->m_keys.HashAdd(key, StrHashI(key->m_name));
    }
    return key;
}

// Stores a copy of `count` characters of value at the index.
void StoreValue (CProfKey * key, unsigned index, const wchar_t * value, unsigned count) {
    if (index >= key->m_values.Count()) {
        unsigned oldCount = key->m_values.Count();
        key->m_values.SetCount(index + 1);
        for (unsigned i = oldCount; i <= index; ++i)
            key->m_values[i] = nullptr;
    }
    wchar_t * copy = (wchar_t *)MemAlloc(((size_t)count + 1) * sizeof(wchar_t), 0, __FILE__, __LINE__);
    if (count)
        MemCopy(copy, value, (size_t)count * sizeof(wchar_t));
    copy[count] = 0;
    MemFree(key->m_values[index]);
    key->m_values[index] = copy;
}

const wchar_t * FindValue (CProfile * prof, const wchar_t * sectionStr, const wchar_t * keyStr, unsigned index) {
    CProfSection * section = FindSection(prof, sectionStr);
    if (!section)
        return nullptr;
    CProfKey * key = section->m_keys.HashFindStrI(keyStr);
    if (!key || index >= key->m_values.Count())
        return nullptr;
    const wchar_t * value = key->m_values[index];
    return (value && value[0]) ? value : nullptr;
}

//============================================================================
// Parsing
//============================================================================
bool IsBlank (wchar_t ch) {
    return ch == L' ' || ch == L'\t';
}

bool IsWhitespace (wchar_t ch) {
    return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n';
}

bool IsLineEnd (wchar_t ch) {
    return ch == L'\r' || ch == L'\n';
}

class CProfParser {
public:
    CProfParser (CProfile * prof, const wchar_t * text, const wchar_t * end)
        : m_prof(prof), m_cursor(text), m_end(end), m_section(nullptr), m_afterWhitespace(true) {}

    void Parse ();

private:
    void ParseSection ();
    void ParseKey ();
    void ParseValues (CProfKey * key);
    // The section keys go into; the one named "" until a header names another.
    CProfSection * CurrentSection () {
        if (!m_section)
            m_section = FindOrCreateSection(m_prof, L"");
        return m_section;
    }
    // The collected characters, terminated.
    const wchar_t * Terminated (TArray<wchar_t> * chars) {
        chars->Add(0);
        return chars->Data();
    }

    CProfile *       m_prof;
    const wchar_t *  m_cursor;
    const wchar_t *  m_end;
    CProfSection *   m_section;
    bool             m_afterWhitespace;     // a ';' here starts a comment
};

void CProfParser::Parse () {
    while (m_cursor < m_end) {
        wchar_t ch = *m_cursor;
        if (ch == L';' && m_afterWhitespace) {
            while (m_cursor < m_end && !IsLineEnd(*m_cursor))
                ++m_cursor;
        }
        else if (IsWhitespace(ch)) {
            m_afterWhitespace = true;
            ++m_cursor;
        }
        else if (ch == L'[') {
            ParseSection();
        }
        else {
            ParseKey();
        }
    }
}

void CProfParser::ParseSection () {
    ++m_cursor;
    TArray<wchar_t> name(32);
    while (m_cursor < m_end && *m_cursor != L']' && !IsLineEnd(*m_cursor))
        name.Add(*m_cursor++);
    if (m_cursor < m_end && *m_cursor == L']')
        ++m_cursor;
    m_section = FindOrCreateSection(m_prof, Terminated(&name));
    // A ';' right after the header starts a comment, as after whitespace: a
    // key read from there could begin with ';', and saved on a line of its
    // own it would read back as a comment.
    m_afterWhitespace = true;
}

void CProfParser::ParseKey () {
    TArray<wchar_t> name(32);
    bool afterWhitespace = false;
    while (m_cursor < m_end) {
        wchar_t ch = *m_cursor;
        if (ch == L'=' || IsLineEnd(ch) || (ch == L';' && afterWhitespace))
            break;
        name.Add(ch);
        afterWhitespace = IsBlank(ch);
        ++m_cursor;
    }
    // The name ends at a zero character: trailing blanks are trimmed from
    // what is kept, or they would be trimmed only when the saved file is read.
    unsigned length = 0;
    while (length < name.Count() && name[length])
        ++length;
    while (length && IsBlank(name[length - 1]))
        --length;
    name.Trim(length);
    CProfKey * key = FindOrCreateKey(CurrentSection(), Terminated(&name));

    m_afterWhitespace = afterWhitespace;
    if (m_cursor < m_end && *m_cursor == L'=') {
        ++m_cursor;
        ParseValues(key);
    }
}

void CProfParser::ParseValues (CProfKey * key) {
    TArray<wchar_t> value(64);
    unsigned index   = 0;
    unsigned keep    = 0;       // characters up to the last one that is not an unquoted blank
    bool     quoted  = false;
    bool     started = false;   // leading blanks are skipped until a value starts
    bool     afterWhitespace = false;

    while (m_cursor < m_end) {
        wchar_t ch = *m_cursor;
        if (quoted) {
            if (ch == L'"')
                quoted = false;
            else if (ch != L'\r') {
                value.Add(ch);
                keep = value.Count();
            }
            afterWhitespace = false;
            ++m_cursor;
            continue;
        }
        if (IsLineEnd(ch) || (ch == L';' && afterWhitespace))
            break;
        ++m_cursor;
        if (ch == L',') {
            StoreValue(key, index++, value.Data(), keep);
            value.Clear();
            keep    = 0;
            started = false;
        }
        else if (ch == L'"') {
            quoted  = true;
            started = true;
        }
        else if (IsBlank(ch)) {
            if (started)
                value.Add(ch);
        }
        else {
            value.Add(ch);
            keep    = value.Count();
            started = true;
        }
        afterWhitespace = IsBlank(ch);
    }
    if (keep)
        StoreValue(key, index, value.Data(), keep);
    m_afterWhitespace = afterWhitespace;
}

void ParseFile (CProfile * prof, HFile file) {
    unsigned     bytes;
    const void * data  = FileRead(file, &bytes);
    const wchar_t * text  = (const wchar_t *)data;
    unsigned        chars = bytes / sizeof(wchar_t);
    if (!chars || text[0] != BYTE_ORDER_MARK)
        LogPrint(LOG_ERROR, "Profile: Invalid unicode file");
    else
        CProfParser(prof, text + 1, text + chars).Parse();
    FileReadRelease(file, data);
}

//============================================================================
// Handles
//============================================================================
CProfile * GetProfile (HProfile profile) {
    CProfile * prof = dynamic_cast<CProfile *>(HandleGetObject(profile, HANDLE_KEY_ANY));
    ASSERT(prof);
    // Queued files are parsed before anything reads or changes the profile.
    if (prof->m_queued.Count()) {
        for (HFile file : prof->m_queued) {
            ParseFile(prof, file);
            HandleClose(file);
        }
        prof->m_queued.Clear();
    }
    return prof;
}

//============================================================================
// Saving
//============================================================================
// Values that would not read back as they are get quotes: a comma or a
// semicolon would split them, a line feed would end them, and outer blanks
// would be trimmed.
bool NeedsQuotes (const wchar_t * value) {
    if (!value[0])
        return false;
    for (const wchar_t * ch = value; *ch; ++ch) {
        if (*ch == L',' || *ch == L';' || *ch == L'\n')
            return true;
    }
    return IsBlank(value[0]) || IsBlank(value[StrLen(value) - 1]);
}

void AppendText (TArray<wchar_t> * text, const wchar_t * str) {
    text->Append(str, StrLen(str));
}

} // namespace

//============================================================================
// Interface
//============================================================================
HProfile ProfileCreate () {
    return HandleCreate(new CProfile, "HProfile", HANDLE_KEY_ANY, nullptr, nullptr);
}

bool ProfileLoad (HProfile profile, const wchar_t * path) {
    CProfile * prof = GetProfile(profile);
    ASSERT(path);
    HFile file = FileOpen(path, FILE_OPEN_READ, nullptr);
    if (!file)
        return false;
    prof->m_queued.Add(file);
    return true;
}

const wchar_t * ProfileGetString (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr,
                                  const wchar_t * defaultStr, unsigned index) {
    CProfile * prof = GetProfile(profile);
    ASSERT(sectionStr);
    ASSERT(keyStr);
    const wchar_t * value = FindValue(prof, sectionStr, keyStr, index);
    return value ? value : defaultStr;
}

// Converts the value with convert(text, end); false, with a logged reason,
// when nothing could be converted.
template <class T, class Convert>
static T GetNumber (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr, T defaultValue,
                    unsigned index, const wchar_t * typeName, Convert convert) {
    CProfile * prof = GetProfile(profile);
    ASSERT(sectionStr);
    ASSERT(keyStr);
    const wchar_t * text = FindValue(prof, sectionStr, keyStr, index);
    if (!text)
        return defaultValue;

    wchar_t * end    = nullptr;
    T         number = convert(text, &end);
    if (end == text) {
        LogPrintW(LOG_ERROR, L"The profile string [%s]:%s:'%s' is not a valid %s.", sectionStr, keyStr, text,
                  typeName);
        return defaultValue;
    }
    while (*end == L' ' || (*end >= L'\t' && *end <= L'\r'))
        ++end;
    if (*end) {
        LogPrintW(LOG_PERF, L"The profile string [%s]:%s:'%s' contains trailing non-whitespace characters.",
                  sectionStr, keyStr, text);
    }
    return number;
}

int ProfileGetInt (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr, int defaultValue,
                   unsigned index) {
    return GetNumber<int>(profile, sectionStr, keyStr, defaultValue, index, L"integer",
                          [](const wchar_t * text, wchar_t ** end) { return (int)StrToLong(text, end, 0); });
}

unsigned ProfileGetUnsigned (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr,
                             unsigned defaultValue, unsigned index) {
    return GetNumber<unsigned>(profile, sectionStr, keyStr, defaultValue, index, L"unsigned integer",
                               [](const wchar_t * text, wchar_t ** end) {
                                   return (unsigned)StrToUnsigned(text, end, 0);
                               });
}

float ProfileGetFloat (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr, float defaultValue,
                       unsigned index) {
    return GetNumber<float>(profile, sectionStr, keyStr, defaultValue, index, L"float",
                            [](const wchar_t * text, wchar_t ** end) { return StrToFloat(text, end); });
}

void ProfileSetString (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr,
                       const wchar_t * valuestr, unsigned index) {
    CProfile * prof = GetProfile(profile);
    ASSERT(sectionStr);
    ASSERT(keyStr);
    ASSERT(valuestr);
    CProfKey * key = FindOrCreateKey(FindOrCreateSection(prof, sectionStr), keyStr);
    StoreValue(key, index, valuestr, StrLen(valuestr));
}

void ProfileSetUnsigned (HProfile profile, const wchar_t * sectionStr, const wchar_t * keyStr, unsigned value,
                         unsigned index) {
    wchar_t text[16];
    StrPrintf(text, arrsize(text), L"%u", value);
    ProfileSetString(profile, sectionStr, keyStr, text, index);
}

bool ProfileSave (HProfile profile, const wchar_t * path) {
    CProfile * prof = GetProfile(profile);
    ASSERT(path);

    // Pieces go straight into the text: a length limit per piece could cut
    // a quoted value in two and leave its closing quote out.
    TArray<wchar_t> text(4096);
    text.Add(BYTE_ORDER_MARK);
    for (CProfSection * section = prof->m_sections.Head(); section; section = prof->m_sections.Next(section)) {
        AppendText(&text, L"[");
        AppendText(&text, section->m_name);
        AppendText(&text, L"]\r\n");
        for (CProfKey * key = section->m_keys.Head(); key; key = section->m_keys.Next(key)) {
            AppendText(&text, key->m_name);
            AppendText(&text, L"=");
            // Empty values at the end are left out: "a,," reads as "a" and
            // an empty value, but "a," as "a" alone, so writing them would
            // lose one at each save. They read as the default either way.
            unsigned count = key->m_values.Count();
            while (count && (!key->m_values[count - 1] || !key->m_values[count - 1][0]))
                --count;
            for (unsigned i = 0; i < count; ++i) {
                if (i)
                    AppendText(&text, L",");
                const wchar_t * value = key->m_values[i];
                if (!value)
                    continue;
                bool quote = NeedsQuotes(value);
                if (quote)
                    AppendText(&text, L"\"");
                AppendText(&text, value);
                if (quote)
                    AppendText(&text, L"\"");
            }
            AppendText(&text, L"\r\n");
        }
        AppendText(&text, L"\r\n");
    }

    HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return false;
    bool written = FileWrite(file, text.Data(), (unsigned)text.Bytes());
    HandleClose(file);
    return written;
}

HProfSectionEnum ProfileSectionEnumCreate (HProfile profile) {
    GetProfile(profile);
    return HandleCreate(new CProfSectionEnum(profile), "HProfSectionEnum", HANDLE_KEY_ANY, nullptr, nullptr);
}

const wchar_t * ProfileSectionEnumNext (HProfSectionEnum handle) {
    CProfSectionEnum * enumerator = dynamic_cast<CProfSectionEnum *>(HandleGetObject(handle, HANDLE_KEY_ANY));
    ASSERT(enumerator);
    CProfile *     prof = GetProfile(enumerator->m_profile);
    CProfSection * last = (CProfSection *)enumerator->m_last;
    // Past the end, the last one returned stays, so that sections defined
    // later are still met.
    CProfSection * next = last ? prof->m_sections.Next(last) : prof->m_sections.Head();
    if (!next)
        return nullptr;
    enumerator->m_last = next;
    return next->m_name;
}

HProfKeyEnum ProfileKeyEnumCreate (HProfile profile, const wchar_t * sectionStr) {
    CProfile * prof = GetProfile(profile);
    ASSERT(sectionStr);
    CProfSection * section = FindSection(prof, sectionStr);
    return HandleCreate(new CProfKeyEnum(profile, section), "HProfKeyEnum", HANDLE_KEY_ANY, nullptr, nullptr);
}

const wchar_t * ProfileKeyEnumNext (HProfKeyEnum handle) {
    CProfKeyEnum * enumerator = dynamic_cast<CProfKeyEnum *>(HandleGetObject(handle, HANDLE_KEY_ANY));
    ASSERT(enumerator);
    GetProfile(enumerator->m_profile);
    CProfSection * section = enumerator->m_section;
    if (!section)
        return nullptr;
    CProfKey * last = (CProfKey *)enumerator->m_last;
    CProfKey * next = last ? section->m_keys.Next(last) : section->m_keys.Head();
    if (!next)
        return nullptr;
    enumerator->m_last = next;
    return next->m_name;
}
