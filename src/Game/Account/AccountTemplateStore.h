// AccountTemplateStore: the player's saved skill and equipment templates: their folders and files below the user data folder, their ids, and what the windows ask of them.
#pragma once

#include "Base/Rtl/Types.h"
#include "Game/Account/AccountTemplateCode.h"

// The one store of templates: the player's own files.
#define ACCOUNT_TEMPLATE_STORE_LOCAL 0
#define ACCOUNT_TEMPLATE_STORES      1

// The error word of the operations that have one (set to NONE first); the
// decoders' two values (AccountTemplateCode.h) and these.
#define ACCOUNT_TEMPLATE_ERROR_INVALID_NAME 1
#define ACCOUNT_TEMPLATE_ERROR_FILE         2

// Characters of a path, a kind's folder and a template's or folder's
// relative path, with the terminator.
#define ACCOUNT_TEMPLATE_PATH_CHARS 260

// Broadcasts to the windows; the record word is the value itself.
#define UI_MSG_ACCOUNT_TEMPLATE_ADDED    0x10000002u // template id
#define UI_MSG_ACCOUNT_TEMPLATE_REMOVED  0x10000003u // template id
#define UI_MSG_ACCOUNT_TEMPLATE_LOADED   0x10000004u // kind
#define UI_MSG_ACCOUNT_TEMPLATE_REPLACED 0x10000005u // template id

//============================================================================
// Kinds: listing the folders and files once, and forgetting them
//============================================================================
// Lists the kind's folders and files (once until it is unloaded) and tells
// the windows that they are there.
void     AccountCliTemplateLoadType (unsigned kind);
unsigned AccountCliTemplateIsReady (unsigned kind);
// Forgets the kind's folders and templates; each template's removal is told.
void     AccountCliTemplateUnloadType (unsigned kind);

//============================================================================
// Enumeration: *id in is the record after which to look (0 from the first);
// out the next record directly in the folder named by filterPath (relative
// to the kind's folder, "" for the kind's folder itself, with or without a
// final '\'), with 1; 0 and *id 0 at the end.
//============================================================================
unsigned AccountCliTemplateEnumDirs (unsigned kind, const wchar_t * filterPath, u32 * dirId);
unsigned AccountCliTemplateEnumInDir (unsigned kind, const wchar_t * filterPath, u32 * templateId);

//============================================================================
// Records
//============================================================================
// A folder's path relative to its kind's folder, without a final '\'.
const wchar_t * AccountCliTemplateGetDirPath (u32 dirId);
// The last part of the template's path.
const wchar_t * AccountCliTemplateGetName (u32 templateId);
unsigned        AccountCliTemplateGetStore (u32 templateId);
unsigned        AccountCliTemplateGetKind (u32 templateId);
// The kind's folder below the user data folder into path (chars at least
// ACCOUNT_TEMPLATE_PATH_CHARS); empty, with an Error line, when it does not fit.
void            AccountCliTemplateGetKindDir (unsigned kind, unsigned reserved, wchar_t * path, unsigned chars);

//============================================================================
// Data: read from the template's file the first time it is wanted. 1 and
// the data; else 0, the data zero and *error (optional) FILE when the file
// cannot be read, INVALID_DATA when it holds no code of its kind.
//============================================================================
unsigned AccountCliTemplateGetSkills (u32 templateId, AccountTemplateSkillData * skillData, unsigned * error);
unsigned AccountCliTemplateGetEquipment (u32 templateId, AccountTemplateEquipData * equipData, unsigned * error);

//============================================================================
// Changes. The name is cleaned first (a name that comes out empty is
// INVALID_NAME); it may hold '\' to lie in a folder, made when missing.
//============================================================================
// Writes the template's file, replacing one of the same name, and keeps
// the data: the record of that name gets it (REPLACED) or a new one is made
// (ADDED). 1 on success; else 0 and *error (optional).
unsigned AccountCliTemplateSaveSkills (unsigned store, const wchar_t * name, const AccountTemplateSkillData * skillData,
                                       unsigned * error);
unsigned AccountCliTemplateSaveEquipment (unsigned store, const wchar_t * name,
                                          const AccountTemplateEquipData * equipData, unsigned * error);
// Saves the template's data under the new name (never over an existing
// file), then deletes the old one. A template whose file does not load is
// not renamed (INVALID_DATA or FILE). 1 on success.
unsigned AccountCliTemplateRename (u32 templateId, const wchar_t * newName, unsigned * error);
// Deletes the template's file and forgets it (REMOVED); 0 with *error FILE
// when the file cannot be deleted.
unsigned AccountCliTemplateDelete (u32 templateId, unsigned * error);

//============================================================================
// Codes pasted in: ACCOUNT_TEMPLATE_TYPE_SKILL or _EQUIP for a valid code
// of that kind, ACCOUNT_TEMPLATE_TYPES for anything else. Stores nothing.
//============================================================================
unsigned AccountCliTemplateClassifyCode (const wchar_t * templateCode);
