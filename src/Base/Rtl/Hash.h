// Hash: 32-bit string and data hashes, and THash, the intrusive hash table keyed by them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Hashes. The string forms stop at a terminator or after maxChars characters
// (STR_UNBOUNDED: only at the terminator).
//============================================================================
u32 StrHash (const wchar_t * str, size_t maxChars = STR_UNBOUNDED);
// Narrow characters are sign-extended, so bytes above 0x7F hash unlike their wide forms.
u32 StrHashA (const char * str, size_t maxChars = STR_UNBOUNDED);
// StrHash with 'a'..'z' folded to 'A'..'Z'; no other character is folded.
u32 StrHashI (const wchar_t * str, size_t maxChars = STR_UNBOUNDED);
u32 HashData (const void * data, unsigned bytes);
// HashData carried on from an earlier hash, so that several ranges hash as one.
u32 HashDataContinue (u32 hash, const void * data, size_t bytes);
// HashData of the value's four bytes, least significant first.
u32 HashDword (u32 value);

// The 256 mixing words behind HashData; the compressor's match finder uses them too.
extern const u32 g_hashDataTable[256];

//============================================================================
// THashLink: embedded in every element of a table. An element is in a table
// exactly when m_linkToFull is linked. Destroying an element unlinks it.
//============================================================================
struct THashLink {
    u32   hash;             // stored by HashAdd
    TLink m_linkToFull;     // the table's list of all elements, in insertion order
    TLink m_linkToSlot;     // the list of the element's slot

    bool IsLinked () const { return m_linkToFull.IsLinked(); }
};

enum {
    HASH_MAX_SLOTS     = 1024,  // crowding never doubles a table past this
    HASH_CROWDED_SLOT  = 4,     // a slot already holding this many makes an addition grow the table
};

//============================================================================
// THashBase: the untyped table. Nodes are element addresses; the THashLink
// lies m_linkOffset bytes into each element. A table has no slots until
// HashSetSlotCount gives it some (8 for most tables, 2048 for a few large
// ones, which then never grow). Elements are not owned: their owners free
// them after taking them out.
//============================================================================
class THashBase {
public:
    THashBase ();
    explicit THashBase (u32 linkOffset);
    ~THashBase () { HashClear(); }
    THashBase (const THashBase &)             = delete;
    THashBase & operator= (const THashBase &) = delete;

    // For tables whose element type is known only at run time; the table must be empty.
    void SetLinkOffset (u32 linkOffset);
    u32  LinkOffset () const { return m_linkOffset; }

    // A power of two, at least 2. Every element is re-slotted in insertion
    // order, so each slot keeps its elements' relative order.
    void HashSetSlotCount (unsigned count);
    unsigned SlotCount () const { return m_slotListArray.Count(); }

    // Stores the hash and links the node at the tail of the full list and of
    // its slot, first taking it out of any table it is in. A slot that
    // already holds HASH_CROWDED_SLOT elements doubles the table first.
    void HashAdd (void * node, u32 hash);
    void HashRemove (void * node);

    // Unlinks every element (they become self-linked, nothing is freed) and
    // frees the slots. HashSetSlotCount makes the table usable again.
    void HashClear ();

    // The full list, in insertion order.
    void * Head () const { return m_fullList.Head(); }
    void * Tail () const { return m_fullList.Tail(); }
    void * Next (const void * node) const { return m_fullList.Next(node); }
    void * Prev (const void * node) const { return m_fullList.Prev(node); }

    // One slot's list.
    void * SlotHead (unsigned slot) const { return SlotList(slot)->Head(); }
    void * SlotNext (const void * node) const {
        // Straight from the link: a tagged next pointer ends every slot list alike.
        unsigned_ptr next = LinkOf(node)->m_linkToSlot.m_nextNode;
        return TermCheck((const void *)next) ? nullptr : (void *)next;
    }
    unsigned SlotLength (unsigned slot, unsigned limit = (unsigned)-1) const;
    unsigned SlotOf (u32 hash) const { return hash & m_slotMask; }

    THashLink * LinkOf (const void * node) const { return (THashLink *)((unsigned_ptr)node + m_linkOffset); }
    u32         HashOf (const void * node) const { return LinkOf(node)->hash; }

    // The first element of the hash's slot with that hash for which equal(node) holds, or null.
    template <class Eq>
    void * FindIf (u32 hash, Eq && equal) const {
        if (!m_slotListArray.Count())
            return nullptr;
        for (void * node = SlotHead(SlotOf(hash)); node; node = SlotNext(node)) {
            if (LinkOf(node)->hash == hash && equal(node))
                return node;
        }
        return nullptr;
    }

protected:
    // Slot lists hold their own terminators, so they may never move while
    // constructed: the array holds raw storage, and lists are built in place
    // after every reallocation.
    struct Slot {
        alignas(TListBase) u8 storage[sizeof(TListBase)];
    };

    TListBase *       SlotList (unsigned slot) { return (TListBase *)m_slotListArray[slot].storage; }
    const TListBase * SlotList (unsigned slot) const { return (const TListBase *)m_slotListArray[slot].storage; }
    void DestroySlots ();

    u32           m_linkOffset;
    TListBase     m_fullList;
    TArray<Slot>  m_slotListArray;
    u32           m_slotMask;
};

//============================================================================
// Key types for elements to derive from: each gives GetHash() for HashAdd
// and Find, and operator== for Find. Tables keyed otherwise pass their own
// hash to HashAdd and a comparison to FindIf.
//============================================================================
template <class V>
class THashKeyVal {
public:
    THashKeyVal () : m_value() {}
    explicit THashKeyVal (V value) : m_value(value) {}
    u32  GetHash () const { return HashDword((u32)m_value); }
    V    GetValue () const { return m_value; }
    void SetValue (V value) { m_value = value; }
    bool operator== (const THashKeyVal & other) const { return m_value == other.m_value; }
protected:
    V m_value;
};

// A wide name compared without ASCII case; the text belongs to the element's owner.
class CHashKeyStrPtrI {
public:
    CHashKeyStrPtrI () : m_str(nullptr) {}
    explicit CHashKeyStrPtrI (const wchar_t * str) : m_str(str) {}
    u32             GetHash () const { return StrHashI(m_str); }
    const wchar_t * GetString () const { return m_str; }
    void            SetString (const wchar_t * str) { m_str = str; }
    bool operator== (const CHashKeyStrPtrI & other) const { return !StrCmpI(m_str, other.m_str); }
protected:
    const wchar_t * m_str;
};

//============================================================================
// THash<T>: typed table of T, its THashLink at a byte offset given at
// construction: THash<CNode> table(offsetof(CNode, m_hashLink)).
// THashTable<T, offset> fixes the offset in the type, for members.
//============================================================================
template <class T>
class THash : public THashBase {
public:
    THash () {}
    explicit THash (u32 linkOffset) : THashBase(linkOffset) {}

    void HashAdd (T * node, u32 hash) { THashBase::HashAdd(node, hash); }
    // For elements with a key type: the hash is the key's.
    void HashAdd (T * node) { THashBase::HashAdd(node, node->GetHash()); }
    void HashRemove (T * node) { THashBase::HashRemove(node); }

    T * Head () const { return (T *)THashBase::Head(); }
    T * Tail () const { return (T *)THashBase::Tail(); }
    T * Next (const T * node) const { return (T *)THashBase::Next(node); }
    T * Prev (const T * node) const { return (T *)THashBase::Prev(node); }
    T * SlotHead (unsigned slot) const { return (T *)THashBase::SlotHead(slot); }
    T * SlotNext (const T * node) const { return (T *)THashBase::SlotNext(node); }

    // The first element of the slot whose stored hash is hash and that equals key.
    template <class K>
    T * Find (u32 hash, const K & key) const {
        return (T *)FindIf(hash, [&key](void * node) { return *(const T *)node == key; });
    }
    template <class K>
    T * Find (const K & key) const { return Find(key.GetHash(), key); }

    // Elements with a wide name (GetString()), hashed with StrHashI.
    T * HashFindStrI (const wchar_t * key) const {
        return (T *)FindIf(StrHashI(key), [key](void * node) {
            return !StrCmpI(((const T *)node)->GetString(), key);
        });
    }
    T * HashFindStrI (const T * key) const { return HashFindStrI(key->GetString()); }

    // Elements keyed by a 32-bit id (GetValue()), hashed with HashDword.
    T * HashFindDword (u32 key) const {
        if (!m_slotListArray.Count())
            return nullptr;
        for (T * node = SlotHead(SlotOf(HashDword(key))); node; node = SlotNext(node)) {
            if ((u32)node->GetValue() == key)
                return node;
        }
        return nullptr;
    }
};

template <class T, size_t OFFSET>
class THashTable : public THash<T> {
public:
    THashTable () : THash<T>((u32)OFFSET) {}
};

// THashTable for a link member: HASH_DECL(CNode, m_hashLink) m_nodes;
#define HASH_DECL(type, link) THashTable<type, offsetof(type, link)>

//============================================================================
// Registries of static objects that add themselves from their constructors,
// in no fixed order across files: the registry is a function-local static,
// built on first use and so before the first registration. The first
// registration sets the table up: such classes have virtual functions, so
// their link offset (member m_link) is taken from the object.
//============================================================================
template <class T>
void HashRegisterStatic (THash<T> & registry, T * object, u32 hash, unsigned slots = 8) {
    if (!registry.SlotCount()) {
        registry.SetLinkOffset((u32)((const u8 *)&object->m_link - (const u8 *)object));
        registry.HashSetSlotCount(slots);
    }
    registry.HashAdd(object, hash);
}
