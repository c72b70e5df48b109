// Array: the growable array TArray over MemAlloc storage, its growth policy and named helpers.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Types.h"

#include <new>
#include <string.h>
#include <type_traits>
#include <utility>

//============================================================================
// Shared steps: one growth policy and one reallocation step for every element type.
//============================================================================

// New allocation, in elements, for an array that must hold newCount elements
// and now holds oldAlloc; only called when newCount > oldAlloc. The first
// allocation is exact, arrays smaller than a chunk double, larger ones grow
// by a chunk, and the chunk itself doubles once the count reaches 16 chunks
// so that very large arrays grow geometrically again.
unsigned ArrayCalcAlloc (unsigned newCount, unsigned oldAlloc, unsigned * chunk);

// Storage of exactly `bytes` bytes. Null for 0 bytes (the caller frees the old
// storage); otherwise the old block grown or shrunk in place when the heap
// allows it, else a fresh block. When the result differs from `storage` the
// caller copies what it keeps and frees `storage`.
void * ArrayRealloc (void * storage, size_t bytes);

// Reads the first 32-bit word of a record without caring for its alignment.
inline u32 GetFirstDword (const void * record) {
    u32 word;
    memcpy(&word, record, sizeof(word));
    return word;
}

// A copy between different storage must not overlap; moves inside one
// storage use MemCopy, which does not care.
template <class T>
inline void ArrayAssertNoOverlap (const T * dest, const T * source, unsigned count) {
    ASSERT((dest + count <= source) || (source + count <= dest));
}

//============================================================================
// TArray
//
// Elements of trivially copyable types move as raw bytes and are left
// uninitialised when the count grows. Other types (arrays of arrays, strings
// that own buffers) are default-constructed when the count grows, destroyed
// when it shrinks, and moved element by element when the storage moves.
//
// The constructor's argument is the growth chunk, not an initial size.
//============================================================================
template <class T>
class TArray {
public:
    explicit TArray (unsigned chunk = 64) : m_data(nullptr), m_alloc(0), m_count(0), m_chunk(chunk) {
        ASSERT(chunk);
    }
    TArray (const TArray & other) : m_data(nullptr), m_alloc(0), m_count(0), m_chunk(other.m_chunk) {
        Copy(other);
    }
    TArray (TArray && other) noexcept
        : m_data(other.m_data), m_alloc(other.m_alloc), m_count(other.m_count), m_chunk(other.m_chunk) {
        other.m_data  = nullptr;
        other.m_alloc = 0;
        other.m_count = 0;
    }
    ~TArray () { Free(); }

    TArray & operator= (const TArray & other) {
        Copy(other);
        return *this;
    }
    TArray & operator= (TArray && other) noexcept {
        if (this != &other) {
            Free();
            m_data        = other.m_data;
            m_alloc       = other.m_alloc;
            m_count       = other.m_count;
            other.m_data  = nullptr;
            other.m_alloc = 0;
            other.m_count = 0;
        }
        return *this;
    }

    unsigned  Count () const { return m_count; }
    unsigned  Alloc () const { return m_alloc; }
    unsigned  Chunk () const { return m_chunk; }
    size_t    Bytes () const { return (size_t)m_count * sizeof(T); }
    T *       Data () { return m_data; }
    const T * Data () const { return m_data; }
    T *       begin () { return m_data; }
    T *       end () { return m_data + m_count; }
    const T * begin () const { return m_data; }
    const T * end () const { return m_data + m_count; }

    void SetChunk (unsigned chunk) {
        ASSERT(chunk);
        m_chunk = chunk;
    }

    // Element access; the mutable and the read-only accessor check separately.
    T & operator[] (unsigned index) {
        ASSERT(index < m_count);
        return m_data[index];
    }
    const T & operator[] (unsigned index) const {
        ASSERT(index < m_count);
        return m_data[index];
    }
    T * Element (unsigned index) {
        ASSERT(index < m_count);
        return m_data + index;
    }
    const T * Element (unsigned index) const {
        ASSERT(index < m_count);
        return m_data + index;
    }

    // Count := n, growing the allocation by the growth policy; shrinking
    // never releases storage.
    void SetCount (unsigned count) {
        GrowAlloc(count);
        SetCountInAlloc(count);
    }

    // Count raised to at least n, the new elements value-initialised (zero for
    // plain data and pointers); a larger count is kept.
    void GrowZeroed (unsigned count) {
        unsigned old = Count();
        if (count <= old)
            return;
        SetCount(count);
        for (unsigned i = old; i < count; ++i)
            m_data[i] = T();
    }

    // Allocation grown to at least `alloc` (never shrunk), then count := n.
    // A count above `alloc` grows the allocation to the count, so the
    // allocation always covers the count.
    void Resize (unsigned alloc, unsigned count) {
        GrowAlloc(alloc > count ? alloc : count);
        SetCountInAlloc(count);
    }

    // Allocation := exactly `alloc` elements (0 frees the storage), keeping
    // the first min(count, n) elements, then count := n. An allocation below
    // n is raised to n.
    void SetAllocCount (unsigned alloc, unsigned count) {
        if (count < m_count)
            SetCountInAlloc(count);
        if (alloc < count)
            alloc = count;
        if (alloc != m_alloc)
            Realloc(alloc);
        SetCountInAlloc(count);
    }

    void SetCountExact (unsigned count) { SetAllocCount(count, count); }

    // Count := count + n; returns the first new element.
    T * GrowBy (unsigned count) {
        unsigned oldCount = m_count;
        SetCount(CheckedSum(oldCount, count));
        return m_data + oldCount;
    }

    // Appends one element and returns its index.
    unsigned Add (const T & element) {
        // The element may live in our own storage, which growing can move.
        T copy(element);
        unsigned index = m_count;
        GrowAlloc(index + 1);
        new (m_data + index) T(std::move(copy));
        m_count = index + 1;
        return index;
    }

    // Grows by one element and returns it (uninitialised for trivial types).
    T * PushSlot () {
        unsigned index = m_count;
        SetCount(CheckedSum(index, 1));
        return m_data + index;
    }

    // Appends `count` elements copied from `source`; returns the old count.
    unsigned Append (const T * source, unsigned count) {
        unsigned oldCount = m_count;
        // A source inside our own storage would dangle if growing moved it:
        // follow it to the new storage.
        bool   inside = m_data && (unsigned_ptr)source >= (unsigned_ptr)m_data &&
                      (unsigned_ptr)source < (unsigned_ptr)(m_data + m_alloc);
        size_t offset = inside ? (size_t)(source - m_data) : 0;
        GrowAlloc(CheckedSum(oldCount, count));
        if (inside)
            source = m_data + offset;
        T * dest = m_data + oldCount;
        ArrayAssertNoOverlap(dest, source, count);
        if constexpr (kRaw) {
            if (count)
                MemCopy(dest, source, (size_t)count * sizeof(T));
            m_count = oldCount + count;
        }
        else {
            for (unsigned i = 0; i < count; ++i, ++m_count)
                new (dest + i) T(source[i]);
        }
        return oldCount;
    }

    unsigned Append (const TArray & other) { return Append(other.m_data, other.m_count); }

    // Inserts at index; an index equal to the count appends.
    void Insert (unsigned index, const T & element) {
        T copy(element);
        PushSlot();
        ASSERT(index < m_count);
        Move(index + 1, index, m_count - 1 - index);
        m_data[index] = std::move(copy);
    }

    void DeleteOrdered (unsigned index) {
        ASSERT(index < this->m_count);
        Move(index, index + 1, m_count - 1 - index);
        SetCountInAlloc(m_count - 1);
    }

    // Fills the hole with the last element: constant time, order lost.
    void DeleteUnordered (unsigned index) {
        ASSERT(index < this->m_count);
        unsigned last = m_count - 1;
        // Distinct elements: a plain assignment, which for raw types is a
        // copy of the bytes without a call.
        if (index != last)
            m_data[index] = std::move(m_data[last]);
        SetCountInAlloc(last);
    }

    void DeleteRange (unsigned index, unsigned count) {
        ASSERT_TEXT((u64)index + count <= m_count, "index + count <= m_count");
        Move(index, index + count, m_count - index - count);
        SetCountInAlloc(m_count - count);
    }

    // Moves `count` elements inside the array; the ranges may overlap.
    void Move (unsigned destIndex, unsigned sourceIndex, unsigned count) {
        ASSERT_TEXT((u64)destIndex + count <= this->m_count, "destIndex + count <= this->m_count");
        ASSERT_TEXT((u64)sourceIndex + count <= this->m_count, "sourceIndex + count <= this->m_count");
        unsigned distance = destIndex > sourceIndex ? destIndex - sourceIndex : sourceIndex - destIndex;
        unsigned overlap  = distance < count ? count - distance : 0;
        ASSERT(overlap <= count);
        if (!count || destIndex == sourceIndex)
            return;
        if constexpr (kRaw) {
            MemCopy(m_data + destIndex, m_data + sourceIndex, (size_t)count * sizeof(T));
        }
        else {
            // Overlapping ranges: walk away from the side being written.
            if (destIndex < sourceIndex) {
                for (unsigned i = 0; i < count; ++i)
                    m_data[destIndex + i] = std::move(m_data[sourceIndex + i]);
            }
            else {
                for (unsigned i = count; i--; )
                    m_data[destIndex + i] = std::move(m_data[sourceIndex + i]);
            }
        }
    }

    // Removes and returns the last element.
    T Pop () {
        ASSERT(this->m_count);
        T element(std::move(m_data[m_count - 1]));
        SetCountInAlloc(m_count - 1);
        return element;
    }

    T * Top () {
        ASSERT(m_count);
        return m_data + m_count - 1;
    }
    const T * Top () const {
        ASSERT(m_count);
        return m_data + m_count - 1;
    }

    // Count := n, never more than the count.
    void Trim (unsigned count) {
        ASSERT(count <= this->m_count);
        SetCountInAlloc(count);
    }

    void Clear () { SetCountInAlloc(0); }

    // Takes over a MemAlloc block that holds `count` constructed elements;
    // the allocation is what the block really holds.
    void Attach (T * storage, unsigned count) {
        Free();
        m_data  = storage;
        m_alloc = storage ? (unsigned)(MemSize(storage) / sizeof(T)) : 0;
        m_count = count;
        ASSERT(m_alloc >= m_count);
    }

    // Hands the storage to the caller (who frees it with MemFree) and leaves
    // the array empty.
    T * Detach () {
        T * data = m_data;
        m_data   = nullptr;
        m_alloc  = 0;
        m_count  = 0;
        return data;
    }

    // Binary search of an array sorted ascending by the elements' first
    // (unsigned 32-bit) word. Returns the element whose first word is the
    // key, or null; *index receives the insertion index (the first element
    // whose first word is >= key) either way.
    T * FindSorted (u32 key, unsigned * index = nullptr) requires (sizeof(T) >= sizeof(u32)) {
        unsigned low = 0, high = m_count;
        while (low < high) {
            unsigned mid = low + (high - low) / 2;
            if (GetFirstDword(m_data + mid) < key)
                low = mid + 1;
            else
                high = mid;
        }
        if (index)
            *index = low;
        return (low < m_count && GetFirstDword(m_data + low) == key) ? m_data + low : nullptr;
    }
    const T * FindSorted (u32 key, unsigned * index = nullptr) const requires (sizeof(T) >= sizeof(u32)) {
        return const_cast<TArray *>(this)->FindSorted(key, index);
    }

    // Releases the storage; the chunk stays.
    void Free () {
        DestroyRange(0, m_count);
        MemFree(m_data);
        m_data  = nullptr;
        m_alloc = 0;
        m_count = 0;
    }

    // This array := an element-wise copy of another.
    void Copy (const TArray & other) {
        if (this == &other)
            return;
        SetCountInAlloc(0);
        GrowAlloc(other.m_count);
        ArrayAssertNoOverlap(m_data, other.m_data, other.m_count);
        if constexpr (kRaw) {
            if (other.m_count)
                MemCopy(m_data, other.m_data, other.Bytes());
            m_count = other.m_count;
        }
        else {
            for (; m_count < other.m_count; ++m_count)
                new (m_data + m_count) T(other.m_data[m_count]);
        }
    }

private:
    typedef uintptr_t unsigned_ptr;

    static constexpr bool kRaw = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;

    T *      m_data;
    unsigned m_alloc;
    unsigned m_count;
    unsigned m_chunk;

    static unsigned CheckedSum (unsigned a, unsigned b) {
        ASSERT_TEXT((u64)a + b <= 0xFFFFFFFFu, "count overflow");
        return a + b;
    }

    void DestroyRange (unsigned first, unsigned last) {
        if constexpr (!kRaw) {
            for (unsigned i = first; i < last; ++i)
                m_data[i].~T();
        }
    }

    // Count := n within the current allocation, constructing or destroying
    // elements of non-trivial types.
    void SetCountInAlloc (unsigned count) {
        if constexpr (!kRaw) {
            for (; m_count < count; ++m_count)
                new (m_data + m_count) T();
            DestroyRange(count, m_count);
        }
        m_count = count;
    }

    void GrowAlloc (unsigned count) {
        if (count > m_alloc)
            Realloc(ArrayCalcAlloc(count, m_alloc, &m_chunk));
    }

    // Storage := exactly `alloc` elements; the first m_count (<= alloc) are kept.
    void Realloc (unsigned alloc) {
        T * old   = m_data;
        T * fresh = (T *)ArrayRealloc(old, (size_t)alloc * sizeof(T));
        if (fresh != old) {
            if (fresh && m_count) {
                ArrayAssertNoOverlap(fresh, old, m_count);
                if constexpr (kRaw) {
                    MemCopy(fresh, old, Bytes());
                }
                else {
                    for (unsigned i = 0; i < m_count; ++i) {
                        new (fresh + i) T(std::move(old[i]));
                        old[i].~T();
                    }
                }
            }
            MemFree(old);
        }
        m_data  = fresh;
        m_alloc = alloc;
    }
};

//============================================================================
// Named helpers. Each name says the operation; a number in it is the element
// size or growth step its callers work with, which only documents the call
// site. The names stay because callers across the tree use them; every one
// works for any element type.
//============================================================================
template <class T> inline void     ArrayResize (TArray<T> * a, unsigned alloc, unsigned count) { a->Resize(alloc, count); }
template <class T> inline void     ArrayResize1 (TArray<T> * a, unsigned alloc, unsigned count) { a->Resize(alloc, count); }
template <class T> inline void     ArrayResize2 (TArray<T> * a, unsigned alloc, unsigned count) { a->Resize(alloc, count); }
template <class T> inline void     ArrayResize8 (TArray<T> * a, unsigned alloc, unsigned count) { a->Resize(alloc, count); }
template <class T> inline void     ArrayResizeGrow12 (TArray<T> * a, unsigned alloc, unsigned count) { a->Resize(alloc, count); }
template <class T> inline void     ArrayResize24 (TArray<T> * a, unsigned alloc, unsigned count) { a->Resize(alloc, count); }
template <class T> inline void     ArraySetAlloc (TArray<T> * a, unsigned count) { a->SetCountExact(count); }
template <class T> inline void     ArraySetAllocCount (TArray<T> * a, unsigned alloc, unsigned count) { a->SetAllocCount(alloc, count); }
template <class T> inline void     ArraySetAllocCount4 (TArray<T> * a, unsigned alloc, unsigned count) { a->SetAllocCount(alloc, count); }
template <class T> inline void     ArrayResizeExact4 (TArray<T> * a, unsigned alloc, unsigned count) { a->SetAllocCount(alloc, count); }
template <class T> inline void     ArrayResizeExact24 (TArray<T> * a, unsigned alloc, unsigned count) { a->SetAllocCount(alloc, count); }
template <class T> inline void     ArraySetCount1 (TArray<T> * a, unsigned count) { a->SetCount(count); }
template <class T> inline T *      ArrayGrowBy2 (TArray<T> * a, unsigned count) { return a->GrowBy(count); }
template <class T> inline unsigned ArrayAdd (TArray<T> * a, const T & element) { return a->Add(element); }
template <class T> inline unsigned ArrayAdd1 (TArray<T> * a, const T & element) { return a->Add(element); }
template <class T> inline unsigned ArrayAppend2 (TArray<T> * a, const T * source, unsigned count) { return a->Append(source, count); }
template <class T> inline unsigned ArrayAppendBytes (TArray<T> * a, const T * source, unsigned count) { return a->Append(source, count); }
// Appends a 32-bit word as four bytes, low byte first (the files' order on
// every host); returns the index of its first byte.
inline unsigned ByteArrayAppendDword (TArray<u8> * a, u32 value) {
    const u8 bytes[4] = { (u8)value, (u8)(value >> 8), (u8)(value >> 16), (u8)(value >> 24) };
    return a->Append(bytes, 4);
}
template <class T> inline unsigned ArrayAppendArray (TArray<T> * a, const TArray<T> & source) { return a->Append(source); }
template <class T> inline void     ArrayInsert (TArray<T> * a, unsigned index, const T & element) { a->Insert(index, element); }
template <class T> inline void     ArrayInsertAt4 (TArray<T> * a, unsigned index, const T & element) { a->Insert(index, element); }
template <class T> inline T *      ArrayFindSorted4 (TArray<T> * a, u32 key, unsigned * index) { return a->FindSorted(key, index); }
template <class T> inline T *      BinSearchFind (TArray<T> * a, u32 key, unsigned * index) { return a->FindSorted(key, index); }

template <class A, class B>
inline void ArrayPairFree (TArray<A> * first, TArray<B> * second) {
    first->Free();
    second->Free();
}
template <class A, class B>
inline void ArrayPairFree2 (TArray<A> * first, TArray<B> * second) {
    first->Free();
    second->Free();
}
