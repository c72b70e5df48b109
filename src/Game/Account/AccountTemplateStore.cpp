// AccountTemplateStore: the template store's records: their ids, tables and kinds, and what the windows read of them.
#include "Game/Account/AccountTemplateStoreInt.h"
#include "Game/Account/AccountTemplateStoreForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"

#include <new>

// Slots a table starts with; crowding doubles them.
#define ACCT_TEMPLATE_HASH_SLOTS 8

static AccountTemplateBroadcastProc s_broadcastForTest;

void AccountCliTemplateSetBroadcastForTest (AccountTemplateBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void AcctTemplateBroadcast (u32 msgId, u32 value) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, value);
    FrameBroadcast(msgId, (void *)(uintptr_t)value, nullptr);
}

//============================================================================
// Id managers
//============================================================================
static bool AcctTemplateIdValidate (const AcctTemplateIdManager & manager, u32 id) {
    return id < manager.m_records.Count() && manager.m_records[id];
}

static bool AcctTemplateIdAvailable (const AcctTemplateIdManager & manager) {
    return manager.m_freeIds.Count() || manager.m_records.Count() <= ACCT_TEMPLATE_IDS_MAX;
}

// The id freed last, else the next slot; the caller made sure one is available.
static u32 AcctTemplateIdNew (AcctTemplateIdManager & manager, void * record) {
    if (!manager.m_records.Count())
        manager.m_records.Add(nullptr);
    if (manager.m_freeIds.Count()) {
        u32 id                  = manager.m_freeIds.Pop();
        manager.m_records[id] = record;
        return id;
    }
    ASSERT(AcctTemplateIdAvailable(manager));
    return manager.m_records.Add(record);
}

static void AcctTemplateIdFree (AcctTemplateIdManager & manager, u32 id) {
    ASSERT(AcctTemplateIdValidate(manager, id));
    manager.m_records[id] = nullptr;
    manager.m_freeIds.Add(id);
}

//============================================================================
// Records
//============================================================================
static u32 AcctTemplateKeyHash (const wchar_t * path, u32 storeIndex, u32 kind) {
    return StrHashI(path) + HashDword(storeIndex * ACCOUNT_TEMPLATE_TYPES + kind);
}

AcctCliTemplate * AcctTemplateGetStore () {
    AcctCliTemplate * store = AccountCliGetTemplateStore();
    ASSERT(store);
    return store;
}

AcctTemplateRecord * AcctTemplateGet (AcctCliTemplate * store, u32 templateId) {
    ASSERT_TEXT(AcctTemplateIdValidate(store->m_templateIdManager, templateId),
                "m_templateIdManager.Validate(templateId)");
    return (AcctTemplateRecord *)store->m_templateIdManager.m_records[templateId];
}

static AcctTemplateDir * AcctTemplateGetDir (AcctCliTemplate * store, u32 dirId) {
    ASSERT_TEXT(AcctTemplateIdValidate(store->m_templateDirIdManager, dirId), "m_templateDirIdManager.Validate(dirId)");
    return (AcctTemplateDir *)store->m_templateDirIdManager.m_records[dirId];
}

AcctTemplateRecord * AcctTemplateFind (AcctCliTemplate * store, const wchar_t * path, u32 storeIndex, u32 kind) {
    return (AcctTemplateRecord *)store->m_templateTable.FindIf(
        AcctTemplateKeyHash(path, storeIndex, kind), [=](void * node) {
            const AcctTemplateRecord * record = (const AcctTemplateRecord *)node;
            return record->store == storeIndex && record->kind == kind && !StrCmpI(record->path, path);
        });
}

AcctTemplateRecord * AcctTemplateAdd (AcctCliTemplate * store, const wchar_t * path, u32 storeIndex, u32 kind) {
    ASSERT(storeIndex < ACCOUNT_TEMPLATE_STORES);
    ASSERT(kind < ACCOUNT_TEMPLATE_TYPES);
    if (!AcctTemplateIdAvailable(store->m_templateIdManager)) {
        LogPrint(LOG_ERROR, "AcctTemplateAdd (%S): more than %u templates, this one is left out", path,
                 ACCT_TEMPLATE_IDS_MAX);
        return nullptr;
    }
    AcctTemplateRecord * record = new (MEM_ALLOCZ(sizeof(AcctTemplateRecord))) AcctTemplateRecord();
    record->id                  = AcctTemplateIdNew(store->m_templateIdManager, record);
    record->store = storeIndex;
    record->kind  = kind;
    StrCopy(record->path, path, arrsize(record->path));
    store->m_templateTable.HashAdd(record, AcctTemplateKeyHash(record->path, storeIndex, kind));
    return record;
}

bool AcctTemplateCanAdd (const AcctCliTemplate * store) {
    return AcctTemplateIdAvailable(store->m_templateIdManager);
}

void AcctTemplateRemove (AcctCliTemplate * store, AcctTemplateRecord * record) {
    u32 templateId = record->id;
    AcctTemplateIdFree(store->m_templateIdManager, templateId);
    store->m_templateTable.HashRemove(record);
    record->~AcctTemplateRecord();
    MemFree(record);
    AcctTemplateBroadcast(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, templateId);
}

AcctTemplateDir * AcctTemplateFindDir (AcctCliTemplate * store, const wchar_t * path, u32 kind) {
    return (AcctTemplateDir *)store->m_dirTable.FindIf(AcctTemplateKeyHash(path, ACCOUNT_TEMPLATE_STORE_LOCAL, kind),
                                                       [=](void * node) {
                                                           const AcctTemplateDir * dir = (const AcctTemplateDir *)node;
                                                           return dir->kind == kind && !StrCmpI(dir->path, path);
                                                       });
}

AcctTemplateDir * AcctTemplateAddDir (AcctCliTemplate * store, const wchar_t * path, u32 kind) {
    ASSERT(kind < ACCOUNT_TEMPLATE_TYPES);
    if (!AcctTemplateIdAvailable(store->m_templateDirIdManager)) {
        LogPrint(LOG_ERROR, "AcctTemplateAddDir (%S): more than %u folders, this one is left out", path,
                 ACCT_TEMPLATE_IDS_MAX);
        return nullptr;
    }
    AcctTemplateDir * dir = new (MEM_ALLOCZ(sizeof(AcctTemplateDir))) AcctTemplateDir();
    dir->id               = AcctTemplateIdNew(store->m_templateDirIdManager, dir);
    dir->kind = kind;
    StrCopy(dir->path, path, arrsize(dir->path));
    store->m_dirTable.HashAdd(dir, AcctTemplateKeyHash(dir->path, ACCOUNT_TEMPLATE_STORE_LOCAL, kind));
    return dir;
}

static void AcctTemplateRemoveDir (AcctCliTemplate * store, AcctTemplateDir * dir) {
    AcctTemplateIdFree(store->m_templateDirIdManager, dir->id);
    store->m_dirTable.HashRemove(dir);
    dir->~AcctTemplateDir();
    MemFree(dir);
}

bool AcctTemplateIsLoaded (const AcctTemplateRecord * record) {
    return record->kind == ACCOUNT_TEMPLATE_TYPE_SKILL ? record->data.skills.profPrimary != 0
                                                       : record->data.equip.itemCount != 0;
}

// Frees the folders of the kind, and its templates (each removal told); a
// kind of ACCOUNT_TEMPLATE_TYPES frees every record. Ids go back in
// ascending order, so the next records take them highest first.
static void AcctTemplateFreeRecords (AcctCliTemplate * store, unsigned kind) {
    AcctTemplateIdManager & dirs = store->m_templateDirIdManager;
    for (u32 id = 1; id < dirs.m_records.Count(); ++id) {
        AcctTemplateDir * dir = (AcctTemplateDir *)dirs.m_records[id];
        if (dir && (kind == ACCOUNT_TEMPLATE_TYPES || dir->kind == kind))
            AcctTemplateRemoveDir(store, dir);
    }
    AcctTemplateIdManager & templates = store->m_templateIdManager;
    for (u32 id = 1; id < templates.m_records.Count(); ++id) {
        AcctTemplateRecord * record = (AcctTemplateRecord *)templates.m_records[id];
        if (record && (kind == ACCOUNT_TEMPLATE_TYPES ||
                       (record->kind == kind && record->store == ACCOUNT_TEMPLATE_STORE_LOCAL)))
            AcctTemplateRemove(store, record);
    }
}

//============================================================================
// The store in the account client's context
//============================================================================
AcctCliTemplate * AcctCliTemplateCreate () {
    AcctCliTemplate * store = new (MEM_ALLOCZ(sizeof(AcctCliTemplate))) AcctCliTemplate();
    store->m_dirTable.HashSetSlotCount(ACCT_TEMPLATE_HASH_SLOTS);
    store->m_templateTable.HashSetSlotCount(ACCT_TEMPLATE_HASH_SLOTS);
    return store;
}

void AcctCliTemplateDestroy (AcctCliTemplate * store) {
    if (!store)
        return;
    AcctTemplateFreeRecords(store, ACCOUNT_TEMPLATE_TYPES);
    store->~AcctCliTemplate();
    MemFree(store);
}

//============================================================================
// Kinds
//============================================================================
void AccountCliTemplateLoadType (unsigned kind) {
    AcctCliTemplate * store = AcctTemplateGetStore();
    ASSERT_TEXT(kind < arrsize(store->m_state), "type < arrsize(m_state)");
    if (store->m_state[kind] != ACCT_TEMPLATE_STATE_NOT_LOADED)
        return;
    store->m_state[kind] = ACCT_TEMPLATE_STATE_LOADING;
    AcctTemplateScan(store, kind);
    store->m_state[kind] = ACCT_TEMPLATE_STATE_LOADED;
    AcctTemplateBroadcast(UI_MSG_ACCOUNT_TEMPLATE_LOADED, kind);
}

unsigned AccountCliTemplateIsReady (unsigned kind) {
    AcctCliTemplate * store = AcctTemplateGetStore();
    ASSERT_TEXT(kind < arrsize(store->m_state), "type < arrsize(m_state)");
    return store->m_state[kind] == ACCT_TEMPLATE_STATE_LOADED;
}

void AccountCliTemplateUnloadType (unsigned kind) {
    ASSERT_TEXT(kind < ACCOUNT_TEMPLATE_TYPES, "type < ACCOUNT_TEMPLATE_TYPES");
    AcctCliTemplate * store = AcctTemplateGetStore();
    AcctTemplateFreeRecords(store, kind);
    store->m_state[kind] = ACCT_TEMPLATE_STATE_NOT_LOADED;
}

//============================================================================
// Enumeration
//============================================================================
// Whether the path lies directly in the folder the filter names: it starts
// with the filter, then (unless the filter is empty or ends with '\') a
// '\', then one part with no '\' in it.
static bool AcctTemplateDirectlyIn (const wchar_t * path, const wchar_t * filterPath) {
    unsigned chars = StrLen(filterPath);
    if (chars && StrCmpI(path, filterPath, chars))
        return false;
    const wchar_t * rest = path + chars;
    if (chars && filterPath[chars - 1] != L'\\') {
        if (*rest != L'\\')
            return false;
        ++rest;
    }
    return *rest && !StrChr(rest, L'\\');
}

// Folders belong to no store; templates are listed from the local one.
static bool AcctTemplateIsLocal (const AcctTemplateDir *) {
    return true;
}

static bool AcctTemplateIsLocal (const AcctTemplateRecord * record) {
    return record->store == ACCOUNT_TEMPLATE_STORE_LOCAL;
}

// From the record after *id, the next of the kind (and, for templates, of
// the local store) directly in the filter's folder: 1 and its id, else 0
// and *id 0.
template <class Record>
static unsigned AcctTemplateEnum (const AcctTemplateIdManager & manager, unsigned kind, const wchar_t * filterPath,
                                  u32 * id) {
    for (u32 next = *id + 1; next < manager.m_records.Count(); ++next) {
        const Record * record = (const Record *)manager.m_records[next];
        if (record && record->kind == kind && AcctTemplateIsLocal(record) &&
            AcctTemplateDirectlyIn(record->path, filterPath)) {
            *id = next;
            return 1;
        }
    }
    *id = 0;
    return 0;
}

unsigned AccountCliTemplateEnumDirs (unsigned kind, const wchar_t * filterPath, u32 * dirId) {
    ASSERT(kind < ACCOUNT_TEMPLATE_TYPES);
    ASSERT_TEXT(dirId, "dirId");
    ASSERT_TEXT(filterPath, "filterPath");
    AcctCliTemplate * store = AcctTemplateGetStore();
    if (*dirId)
        ASSERT_TEXT(AcctTemplateGetDir(store, *dirId)->kind == kind, "record->type == type");
    return AcctTemplateEnum<AcctTemplateDir>(store->m_templateDirIdManager, kind, filterPath, dirId);
}

unsigned AccountCliTemplateEnumInDir (unsigned kind, const wchar_t * filterPath, u32 * templateId) {
    ASSERT(kind < ACCOUNT_TEMPLATE_TYPES);
    ASSERT_TEXT(templateId, "templateId");
    ASSERT_TEXT(filterPath, "filterPath");
    AcctCliTemplate * store = AcctTemplateGetStore();
    if (*templateId)
        ASSERT_TEXT(AcctTemplateGet(store, *templateId)->kind == kind, "record->type == type");
    return AcctTemplateEnum<AcctTemplateRecord>(store->m_templateIdManager, kind, filterPath, templateId);
}

//============================================================================
// Records read by the windows
//============================================================================
const wchar_t * AccountCliTemplateGetDirPath (u32 dirId) {
    return AcctTemplateGetDir(AcctTemplateGetStore(), dirId)->path;
}

const wchar_t * AccountCliTemplateGetName (u32 templateId) {
    const AcctTemplateRecord * record = AcctTemplateGet(AcctTemplateGetStore(), templateId);
    const wchar_t *            last   = StrChrRev(record->path, L'\\');
    return last ? last + 1 : record->path;
}

unsigned AccountCliTemplateGetStore (u32 templateId) {
    return AcctTemplateGet(AcctTemplateGetStore(), templateId)->store;
}

unsigned AccountCliTemplateGetKind (u32 templateId) {
    return AcctTemplateGet(AcctTemplateGetStore(), templateId)->kind;
}
