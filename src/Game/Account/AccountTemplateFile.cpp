// AccountTemplateFile: the template files: cleaned names, paths below the user data folder, the folder and file scans, and reading, saving, renaming and deleting templates.
#include "Game/Account/AccountTemplateStoreInt.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Account/AccountTemplateCodeInt.h"

// The kinds' folders below the user data folder.
static const wchar_t * const s_directory[ACCOUNT_TEMPLATE_TYPES] = {
    L"Templates/Skills",
    L"Templates/Equipment",
};

static const wchar_t s_extension[] = L".txt";

//============================================================================
// Names
//============================================================================
// Characters a name never keeps beside the controls: those Windows refuses
// in a file name, and the dot, so that no name climbs out of its folder or
// picks its own extension.
static const wchar_t s_droppedChars[] = L".*:/<>|\"?";

// Names Windows takes for devices, whatever extension follows: a template
// of such a name would be written to the device and never stored.
static const wchar_t * const s_deviceNames[] = {
    L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6", L"COM7",
    L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9",
};

static bool AcctTemplateIsDevice (const wchar_t * part, unsigned chars) {
    for (const wchar_t * device : s_deviceNames) {
        if (StrLen(device) == chars && !StrCmpI(part, device, chars))
            return true;
    }
    return false;
}

// Ends the part that began at start: its trailing blanks and controls go
// (Windows would drop them from the name on disk). Returns the new end.
static unsigned AcctTemplateEndPart (const wchar_t * clean, unsigned start, unsigned end) {
    while (end > start && (unsigned)clean[end - 1] <= 32)
        --end;
    return end;
}

unsigned AcctTemplateCleanName (const wchar_t * name, wchar_t * clean, unsigned chars) {
    ASSERT(name);
    ASSERT(clean);
    ASSERT(chars);
    while (*name && (unsigned)*name <= 32)
        ++name;
    while (*name == L'.')
        ++name;

    unsigned most  = (chars < ACCOUNT_TEMPLATE_PATH_CHARS ? chars : ACCOUNT_TEMPLATE_PATH_CHARS) - 1;
    unsigned out   = 0;
    unsigned start = 0;
    for (; *name && out < most; ++name) {
        wchar_t ch = *name;
        if (ch < 32 || StrChr(s_droppedChars, ch))
            continue;
        if (ch == L'\\') {
            // An empty part (a leading, doubled or blank one) leaves no separator.
            out = AcctTemplateEndPart(clean, start, out);
            if (out > start)
                clean[out++] = L'\\';
            start = out;
            continue;
        }
        clean[out++] = ch;
    }
    out = AcctTemplateEndPart(clean, start, out);
    if (out && clean[out - 1] == L'\\')
        --out;
    clean[out] = 0;

    for (unsigned at = 0; at < out;) {
        unsigned end = at;
        while (end < out && clean[end] != L'\\')
            ++end;
        if (AcctTemplateIsDevice(clean + at, end - at)) {
            clean[0] = 0;
            return 0;
        }
        at = end + 1;
    }
    return out;
}

//============================================================================
// Paths
//============================================================================
// dst := folder '\' name ext, '/' written '\'; false, with dst empty, when
// that does not fit in chars (never cut into another name).
static bool AcctTemplateJoin (wchar_t * dst, unsigned chars, const wchar_t * folder, const wchar_t * name,
                              const wchar_t * ext) {
    unsigned folderChars = StrLen(folder);
    while (folderChars && OsPathIsSeparator(folder[folderChars - 1]))
        --folderChars;
    unsigned nameChars = StrLen(name);
    unsigned extChars  = ext ? StrLen(ext) : 0;
    if ((u64)folderChars + 1 + nameChars + extChars >= chars) {
        if (chars)
            dst[0] = 0;
        return false;
    }
    unsigned out = 0;
    for (unsigned i = 0; i < folderChars; ++i)
        dst[out++] = folder[i];
    dst[out++] = L'\\';
    for (unsigned i = 0; i < nameChars; ++i)
        dst[out++] = name[i];
    for (unsigned i = 0; i < extChars; ++i)
        dst[out++] = ext[i];
    dst[out] = 0;
    for (unsigned i = 0; i < out; ++i) {
        if (dst[i] == L'/')
            dst[i] = L'\\';
    }
    return true;
}

static bool AcctTemplateKindDir (const char * op, unsigned kind, wchar_t * path, unsigned chars) {
    ASSERT(kind < ACCOUNT_TEMPLATE_TYPES);
    wchar_t userData[ACCOUNT_TEMPLATE_PATH_CHARS];
    InGetUserDataPath(userData, arrsize(userData));
    if (!userData[0]) {
        LogPrint(LOG_ERROR, "%s: there is no user data folder", op);
        if (chars)
            path[0] = 0;
        return false;
    }
    if (!AcctTemplateJoin(path, chars, userData, s_directory[kind], nullptr)) {
        LogPrint(LOG_ERROR, "%s: the templates' folder below %S is longer than %u characters", op, userData,
                 chars - 1);
        return false;
    }
    return true;
}

static bool AcctTemplateFilePath (const char * op, unsigned kind, const wchar_t * relPath,
                                  wchar_t (&path)[ACCOUNT_TEMPLATE_PATH_CHARS]) {
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!AcctTemplateKindDir(op, kind, folder, arrsize(folder)))
        return false;
    if (!AcctTemplateJoin(path, arrsize(path), folder, relPath, s_extension)) {
        LogPrint(LOG_ERROR, "%s (%S): the template's file would be longer than %u characters", op, relPath,
                 (unsigned)arrsize(path) - 1);
        return false;
    }
    return true;
}

void AccountCliTemplateGetKindDir (unsigned kind, unsigned reserved, wchar_t * path, unsigned chars) {
    (void)reserved;
    ASSERT(kind < ACCOUNT_TEMPLATE_TYPES);
    ASSERT(path);
    ASSERT(chars >= ACCOUNT_TEMPLATE_PATH_CHARS);
    AcctTemplateKindDir("AccountCliTemplateGetKindDir", kind, path, chars);
}

//============================================================================
// Scans
//============================================================================
// The found path relative to the kind's folder, cleaned; false when it is
// not below the folder or nothing of it is left.
static bool AcctTemplateFoundPath (const wchar_t * found, const wchar_t * folder, unsigned folderChars, bool file,
                                   wchar_t (&clean)[ACCOUNT_TEMPLATE_PATH_CHARS]) {
    if (StrCmpI(found, folder, folderChars) || found[folderChars] != L'\\')
        return false;
    wchar_t relative[ACCOUNT_TEMPLATE_PATH_CHARS];
    StrCopy(relative, found + folderChars + 1, arrsize(relative));
    if (file) {
        wchar_t * ext = OsPathGetExtension(relative);
        if (StrCmpI(ext, s_extension))
            return false;
        *ext = 0;
    }
    return AcctTemplateCleanName(relative, clean, arrsize(clean)) != 0;
}

void AcctTemplateScan (AcctCliTemplate * store, unsigned kind) {
    wchar_t folder[ACCOUNT_TEMPLATE_PATH_CHARS];
    wchar_t pattern[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!AcctTemplateKindDir("AccountCliTemplateLoadType", kind, folder, arrsize(folder)))
        return;
    unsigned folderChars = StrLen(folder);
    wchar_t  clean[ACCOUNT_TEMPLATE_PATH_CHARS];

    TArray<PathFoundFile> found;
    if (AcctTemplateJoin(pattern, arrsize(pattern), folder, L"*", nullptr))
        PathFindFiles(&found, pattern, PATH_FIND_FOLDERS | PATH_FIND_RECURSE);
    for (const PathFoundFile & entry : found) {
        if (!AcctTemplateFoundPath(entry.path, folder, folderChars, false, clean) ||
            AcctTemplateFindDir(store, clean, kind))
            continue;
        if (!AcctTemplateAddDir(store, clean, kind))
            break;
    }

    found.Clear();
    if (AcctTemplateJoin(pattern, arrsize(pattern), folder, L"*", s_extension))
        PathFindFiles(&found, pattern, PATH_FIND_FILES | PATH_FIND_RECURSE);
    for (const PathFoundFile & entry : found) {
        if (!AcctTemplateFoundPath(entry.path, folder, folderChars, true, clean) ||
            AcctTemplateFind(store, clean, ACCOUNT_TEMPLATE_STORE_LOCAL, kind))
            continue;
        if (!AcctTemplateAdd(store, clean, ACCOUNT_TEMPLATE_STORE_LOCAL, kind))
            break;
    }
}

//============================================================================
// Reading
//============================================================================
// The record's data from its file, once. False with *error FILE when the
// file cannot be read, INVALID_DATA (and the record's data zero) when it
// holds no code of its kind.
static bool AcctTemplateLoad (const char * op, AcctTemplateRecord * record, unsigned * error) {
    if (AcctTemplateIsLoaded(record))
        return true;
    ASSERT_TEXT(ACCOUNT_TEMPLATE_STORE_LOCAL == record->store, "ACCOUNT_TEMPLATE_STORE_LOCAL == record->store");
    wchar_t path[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!AcctTemplateFilePath(op, record->kind, record->path, path)) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return false;
    }

    // The size first: a file larger than any template is not read at all.
    TArray<PathFoundFile> found;
    PathFindFiles(&found, path, PATH_FIND_FILES);
    if (!found.Count()) {
        LogPrint(LOG_ERROR, "%s (%S): the template's file is missing", op, path);
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return false;
    }
    bool valid = false;
    if (found[0].size <= ACCT_TEMPLATE_FILE_BYTES_MAX) {
        unsigned fileError = FILE_SUCCESS;
        HFile    file      = FileOpen(path, FILE_OPEN_READ | FILE_OPEN_SHARE_READ, &fileError);
        if (!file) {
            LogPrint(LOG_ERROR, "%s (%S): the template's file does not open (error %u)", op, path, fileError);
            *error = ACCOUNT_TEMPLATE_ERROR_FILE;
            return false;
        }
        unsigned     bytes   = 0;
        const void * content = FileRead(file, &bytes);
        // It may have grown since it was measured.
        if (content && bytes <= ACCT_TEMPLATE_FILE_BYTES_MAX)
            valid = AcctTemplateReadStored(record->kind, (const char *)content, bytes, &record->data);
        if (content)
            FileReadRelease(file, content);
        HandleClose(file);
    }
    if (!valid) {
        LogPrint(LOG_ERROR, "%s (%S): the file (%llu bytes, most %u) holds no template code of its kind", op, path,
                 (unsigned long long)found[0].size, ACCT_TEMPLATE_FILE_BYTES_MAX);
        MemZero(&record->data, sizeof(record->data));
        *error = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
        return false;
    }
    return true;
}

// The template's data (of bytes) into data, read from its file the first
// time; the record must be of the kind (the assertion's text names it).
static unsigned AcctTemplateGetData (const char * op, u32 templateId, unsigned kind, const char * kindAssertion,
                                     void * data, unsigned bytes, unsigned * error) {
    ASSERT(data);
    unsigned ignored;
    if (!error)
        error = &ignored;
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    MemZero(data, bytes);
    AcctTemplateRecord * record = AcctTemplateGet(AcctTemplateGetStore(), templateId);
    ASSERT_TEXT(record->kind == kind, kindAssertion);
    if (!AcctTemplateLoad(op, record, error))
        return 0;
    MemCopy(data, &record->data, bytes);
    return 1;
}

unsigned AccountCliTemplateGetSkills (u32 templateId, AccountTemplateSkillData * skillData, unsigned * error) {
    return AcctTemplateGetData("AccountCliTemplateGetSkills", templateId, ACCOUNT_TEMPLATE_TYPE_SKILL,
                               "ACCOUNT_TEMPLATE_TYPE_SKILL == recordBase->type", skillData, sizeof(*skillData), error);
}

unsigned AccountCliTemplateGetEquipment (u32 templateId, AccountTemplateEquipData * equipData, unsigned * error) {
    return AcctTemplateGetData("AccountCliTemplateGetEquipment", templateId, ACCOUNT_TEMPLATE_TYPE_EQUIP,
                               "recordBase->type == ACCOUNT_TEMPLATE_TYPE_EQUIP", equipData, sizeof(*equipData),
                               error);
}

//============================================================================
// Saving
//============================================================================
// Writes the data's code as the template's file and keeps the data in the
// record of that name, made when missing. 1 on success; else 0 and *error.
static unsigned AcctTemplateSave (const char * op, unsigned kind, unsigned storeIndex, const wchar_t * name,
                                  const void * data, bool overwrite, unsigned * error) {
    ASSERT_TEXT(storeIndex < ACCOUNT_TEMPLATE_STORES, "store < ACCOUNT_TEMPLATE_STORES");
    ASSERT(name);
    ASSERT(data);
    *error = ACCOUNT_TEMPLATE_ERROR_NONE;
    wchar_t clean[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!AcctTemplateCleanName(name, clean, arrsize(clean))) {
        *error = ACCOUNT_TEMPLATE_ERROR_INVALID_NAME;
        return 0;
    }

    wchar_t code[ACCOUNT_TEMPLATE_CODE_CHARS];
    if (kind == ACCOUNT_TEMPLATE_TYPE_SKILL)
        AccountCliTemplateEncodeSkills((const AccountTemplateSkillData *)data, code, arrsize(code));
    else
        AccountCliTemplateEncodeEquipment((const AccountTemplateEquipData *)data, code, arrsize(code));
    // The code's characters are all of its 8-bit alphabet.
    char     text[ACCOUNT_TEMPLATE_CODE_CHARS];
    unsigned chars = 0;
    for (; code[chars]; ++chars)
        text[chars] = (char)code[chars];

    AcctCliTemplate *    store  = AcctTemplateGetStore();
    AcctTemplateRecord * record = AcctTemplateFind(store, clean, storeIndex, kind);
    if (!record && !AcctTemplateCanAdd(store)) {
        LogPrint(LOG_ERROR, "%s (%S): more than %u templates, no file is written", op, clean, ACCT_TEMPLATE_IDS_MAX);
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }

    wchar_t path[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (!AcctTemplateFilePath(op, kind, clean, path)) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    if (unsigned result = PathCreateDirectory(path, PATH_CREATE_PARENTS | PATH_CREATE_FILE_PATH)) {
        LogPrint(LOG_ERROR, "%s (%S): the template's folder cannot be made (%u)", op, path, result);
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    if (!overwrite && OsFileExists(path)) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    unsigned fileError = FILE_SUCCESS;
    HFile    file      = FileOpen(path, FILE_OPEN_WRITE, &fileError);
    if (!file) {
        LogPrint(LOG_ERROR, "%s (%S): the template's file cannot be written (error %u)", op, path, fileError);
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    FileWrite(file, text, chars);
    HandleClose(file);

    // The file is written: the record follows it whatever came before.
    u32 msgId = UI_MSG_ACCOUNT_TEMPLATE_REPLACED;
    if (!record) {
        record = AcctTemplateAdd(store, clean, storeIndex, kind);
        ASSERT(record);
        msgId = UI_MSG_ACCOUNT_TEMPLATE_ADDED;
    }
    if (kind == ACCOUNT_TEMPLATE_TYPE_SKILL)
        record->data.skills = *(const AccountTemplateSkillData *)data;
    else
        record->data.equip = *(const AccountTemplateEquipData *)data;
    AcctTemplateBroadcast(msgId, record->id);
    return 1;
}

unsigned AccountCliTemplateSaveSkills (unsigned store, const wchar_t * name, const AccountTemplateSkillData * skillData,
                                       unsigned * error) {
    unsigned ignored;
    return AcctTemplateSave("AccountCliTemplateSaveSkills", ACCOUNT_TEMPLATE_TYPE_SKILL, store, name, skillData, true,
                            error ? error : &ignored);
}

unsigned AccountCliTemplateSaveEquipment (unsigned store, const wchar_t * name,
                                          const AccountTemplateEquipData * equipData, unsigned * error) {
    unsigned ignored;
    return AcctTemplateSave("AccountCliTemplateSaveEquipment", ACCOUNT_TEMPLATE_TYPE_EQUIP, store, name, equipData,
                            true, error ? error : &ignored);
}

//============================================================================
// Deleting and renaming
//============================================================================
static unsigned AcctTemplateDeleteRecord (const char * op, AcctCliTemplate * store, AcctTemplateRecord * record,
                                          unsigned * error) {
    if (record->store == ACCOUNT_TEMPLATE_STORE_LOCAL) {
        wchar_t  path[ACCOUNT_TEMPLATE_PATH_CHARS];
        unsigned fileError = FILE_SUCCESS;
        if (!AcctTemplateFilePath(op, record->kind, record->path, path)) {
            *error = ACCOUNT_TEMPLATE_ERROR_FILE;
            return 0;
        }
        if (!FileDelete(path, &fileError)) {
            LogPrint(LOG_ERROR, "%s (%S): the template's file cannot be deleted (error %u)", op, path, fileError);
            *error = ACCOUNT_TEMPLATE_ERROR_FILE;
            return 0;
        }
    }
    AcctTemplateRemove(store, record);
    return 1;
}

unsigned AccountCliTemplateDelete (u32 templateId, unsigned * error) {
    ASSERT_TEXT(error, "error");
    *error                      = ACCOUNT_TEMPLATE_ERROR_NONE;
    AcctCliTemplate *    store  = AcctTemplateGetStore();
    AcctTemplateRecord * record = AcctTemplateGet(store, templateId);
    return AcctTemplateDeleteRecord("AccountCliTemplateDelete", store, record, error);
}

unsigned AccountCliTemplateRename (u32 templateId, const wchar_t * newName, unsigned * error) {
    ASSERT_TEXT(templateId, "templateId");
    ASSERT_TEXT(newName, "newName");
    unsigned ignored;
    if (!error)
        error = &ignored;
    *error                      = ACCOUNT_TEMPLATE_ERROR_NONE;
    AcctCliTemplate *    store  = AcctTemplateGetStore();
    AcctTemplateRecord * record = AcctTemplateGet(store, templateId);
    // Onto itself the save would find the template's own file, or, with the
    // file gone, rewrite it only for the delete to remove it.
    wchar_t clean[ACCOUNT_TEMPLATE_PATH_CHARS];
    if (AcctTemplateCleanName(newName, clean, arrsize(clean)) && !StrCmpI(clean, record->path)) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return 0;
    }
    // The data goes to the new file, so it must be there: a template never
    // read would be written as zeros, which no longer load.
    if (!AcctTemplateLoad("AccountCliTemplateRename", record, error))
        return 0;
    if (!AcctTemplateSave("AccountCliTemplateRename", record->kind, record->store, newName, &record->data, false,
                          error))
        return 0;
    return AcctTemplateDeleteRecord("AccountCliTemplateRename", store, record, error);
}

//============================================================================
// Codes pasted in
//============================================================================
unsigned AccountCliTemplateClassifyCode (const wchar_t * templateCode) {
    ASSERT_TEXT(templateCode, "templateCode");
    return AcctTemplateReadAny(templateCode);
}
