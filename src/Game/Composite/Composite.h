// Composite: the catalogue of composable character pieces (archive file 13,290), its queries, the controlled player's composite and the item pictures of the interface.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct HandleRec;
typedef HandleRec * HGrTexture;
// A player's composite, resolved with the key COMPOSITE_HANDLE_KEY.
typedef HandleRec * HCompositePlayer;

#define COMPOSITE_FILE_ID 13290

// The access key of every composite handle, and the type names of its two kinds.
#define COMPOSITE_HANDLE_KEY         HANDLE_KEY('c', 'o', 'm', 'p')
#define COMPOSITE_HANDLE_TYPE        "HComposite"
#define COMPOSITE_HANDLE_TYPE_PLAYER "HCompositePlayer"

// Choice lists per race: one per profession and list type.
#define COMPOSITE_PROFESSIONS 11
#define COMPOSITE_LIST_TYPES  20
// Entry kinds 0..COMPOSITE_KINDS - 1; the kind queries answer COMPOSITE_KINDS for no entry.
#define COMPOSITE_KINDS       20
// Kinds from here up are items.
#define COMPOSITE_KIND_ITEM   14
// The file slots of an entry: geometry and four textures per sex, then the
// geometry both sexes share.
#define COMPOSITE_FILE_SLOTS  11

// The picture shown for a model file without one, and its mask.
#define COMPOSITE_FILE_UI_FALLBACK      54560
#define COMPOSITE_FILE_UI_FALLBACK_MASK 54561

//============================================================================
// The data file
//============================================================================
// Reads archive file 13,290 anew. False, with an Error line, when it is
// missing or corrupt (a corrupt one is removed from the archive and the
// removal written at once, so that the next start fetches it again): the
// game cannot start without it, and whatever was loaded before is gone.
bool CompositeLoadData ();

// The list of composite ids for a list type (< COMPOSITE_LIST_TYPES), race and
// profession (< COMPOSITE_PROFESSIONS), its length in *count. An empty list
// falls back to the list of the race before the profession's chapter (race 0
// for chapter 0, or when that race has no table); a race without a table, or
// an empty fall-back, gives null and 0.
const u16 * CompositeDataGetChoices (u32 type, u32 race, u32 profession, u32 * count);
// The entry's kind; COMPOSITE_KINDS for id 0 and ids beyond the entries.
u32  CompositeGetItemKind (u32 compositeId);
// 1 for an entry of an item kind, else 0 (id 0 and ids beyond the entries too).
u32  CompositeItemIsUsable (u32 compositeId);
// 1 when the entry has that kind and is made for that profession, else 0.
u32  CompositeItemIsKind (u32 compositeId, u32 profession, u32 kind);
// Appends each entry's used file slots in slot order (development pieces
// give none; ids beyond the entries give none, with an Error line).
void CompositeCollectFiles (u32 idCount, const u32 * ids, TArray<u32> * files);
// Appends the used file slots of every entry from 1 on that is no development
// piece: geometry as its file, a texture as its half-resolution companion.
void CompositeCollectAllFiles (TArray<u32> * files);

//============================================================================
// The controlled player's composite
//============================================================================
// The geometry file the controlled player's composite wears for the
// composite id; 0 when there is no controlled composite or no geometry.
u32  CompositeGetControlledGeometry (u32 compositeId);
// The composite becomes the controlled player's (null: none). The module
// keeps a handle of its own on it.
void CompositeSetControlled (HCompositePlayer composite);
// Once per frame: rebuilds the composites whose looks changed.
void CompositePollPending ();
// On quit and when leaving character creation: empties the texture caches
// and lets go of the controlled player's composite.
void CompositeReleaseAll ();

//============================================================================
// Item pictures of the interface
//============================================================================
// With ITEM_FLAG_COMPOSITE the id is a composite id, whose geometry the
// controlled player wears, else a model file. The model file's picture,
// tinted by the colour word (or dye byte) under its mask; a white 4 x 4
// picture when there is no geometry, the fall-back picture when the model
// file has none. The caller owns the texture.
HGrTexture LoadUiTexture (u32 id, u32 itemFlags, u32 color, u8 dye);
// With the item data's file, flags, colour word and dye byte.
HGrTexture LoadUiTextureForItem (u32 itemId);
// These three treat the colour word as a dye word.
HGrTexture LoadUiTextureByFlags (u32 fileId, u32 itemFlags);
HGrTexture LoadUiTextureColored (u32 fileId, u32 itemFlags, u32 color, u8 dye);
HGrTexture LoadUiTextureFileId (u32 fileId);
