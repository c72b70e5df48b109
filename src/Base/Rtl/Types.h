// Types: the fixed-width integer names and the small helpers every module uses.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint8_t  u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t   i8;
typedef int16_t  i16;
typedef int32_t  i32;
typedef int64_t  i64;

// Number of elements of a fixed array.
#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

// Number of elements of an array member of a record type.
#define marrsize(type, member) (sizeof(((type *)0)->member) / sizeof(((type *)0)->member[0]))

// Wide text is UTF-16: wchar_t is 16 bits on the Windows targets we build for.
static_assert(sizeof(wchar_t) == 2, "wide characters must be UTF-16 units");
