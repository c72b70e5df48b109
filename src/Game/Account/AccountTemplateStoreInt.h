// AccountTemplateStoreInt: what the template store's files share: its records, id managers and tables, and the names, paths and contents of template files.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Game/Account/AccountCliInt.h"
#include "Game/Account/AccountTemplateStore.h"

// Records a store gives ids to, folders and templates each: the files found
// on disk are outside data, and a tree holding more is listed only this far.
#define ACCT_TEMPLATE_IDS_MAX 0x10000

// A template file holds a code (at most ACCOUNT_TEMPLATE_CODE_CHARS
// characters) and perhaps a line end or a note after it; a larger file is no
// template and is refused before it is read.
#define ACCT_TEMPLATE_FILE_BYTES_MAX 1024

// Kind states.
#define ACCT_TEMPLATE_STATE_NOT_LOADED 0
#define ACCT_TEMPLATE_STATE_LOADING    1
#define ACCT_TEMPLATE_STATE_LOADED     2

struct AcctTemplateDir {
    THashLink link;
    u32       id;
    u32       kind;
    wchar_t   path[ACCOUNT_TEMPLATE_PATH_CHARS]; // from the kind's folder, no final '\'
};

struct AcctTemplateRecord {
    THashLink link;
    u32       id;
    u32       store;
    u32       kind;
    wchar_t   path[ACCOUNT_TEMPLATE_PATH_CHARS]; // from the kind's folder, without ".txt"
    union {
        AccountTemplateSkillData skills;
        AccountTemplateEquipData equip;
    } data; // zero until read from the file
};

// Ids of one kind of record: slot 0 is never used; a new record takes the
// id freed last, else the next slot.
struct AcctTemplateIdManager {
    TArray<void *> m_records;
    TArray<u32>    m_freeIds;
};

struct AcctCliTemplate {
    AcctTemplateIdManager    m_templateDirIdManager;
    AcctTemplateIdManager    m_templateIdManager;
    THash<AcctTemplateDir>    m_dirTable{ (u32)offsetof(AcctTemplateDir, link) };
    THash<AcctTemplateRecord> m_templateTable{ (u32)offsetof(AcctTemplateRecord, link) };
    u32                       m_state[ACCOUNT_TEMPLATE_TYPES];
};

//============================================================================
// Records (AccountTemplateStore.cpp)
//============================================================================
// The current account client context's store; asserts there is one.
AcctCliTemplate *    AcctTemplateGetStore ();
// The record of a valid id; asserts it is one.
AcctTemplateRecord * AcctTemplateGet (AcctCliTemplate * store, u32 templateId);
AcctTemplateRecord * AcctTemplateFind (AcctCliTemplate * store, const wchar_t * path, u32 storeIndex, u32 kind);
// A new record with zero data under a new id; null, logged, when every id is taken.
AcctTemplateRecord * AcctTemplateAdd (AcctCliTemplate * store, const wchar_t * path, u32 storeIndex, u32 kind);
// Whether a template record can be made: a free id is left.
bool                 AcctTemplateCanAdd (const AcctCliTemplate * store);
// Frees the id and the record and tells the windows.
void                 AcctTemplateRemove (AcctCliTemplate * store, AcctTemplateRecord * record);
AcctTemplateDir *    AcctTemplateFindDir (AcctCliTemplate * store, const wchar_t * path, u32 kind);
AcctTemplateDir *    AcctTemplateAddDir (AcctCliTemplate * store, const wchar_t * path, u32 kind);
bool                 AcctTemplateIsLoaded (const AcctTemplateRecord * record);
void                 AcctTemplateBroadcast (u32 msgId, u32 value);

//============================================================================
// Files (AccountTemplateFile.cpp)
//============================================================================
// The name as a template's relative path: leading blanks and controls and
// then dots dropped, controls and . * : / < > | " ? dropped, each part's
// trailing blanks dropped, empty parts dropped, at most
// ACCOUNT_TEMPLATE_PATH_CHARS - 1 characters. Returns its length: 0 when
// nothing is left or a part names a device rather than a file.
unsigned AcctTemplateCleanName (const wchar_t * name, wchar_t * clean, unsigned chars);
// Lists the kind's folders, then its ".txt" files, making the records missing.
void     AcctTemplateScan (AcctCliTemplate * store, unsigned kind);
