// CineCli: the cinematic client: the statement definitions its script reader walks.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Statement definitions
//
// A script statement starts with its number (one byte); the statement's
// definition lists its fields in stream order, each as {index, field id,
// value kind}, and ends with the element whose field id is CINE_FIELD_END.
// The reader does not read the index word.
//============================================================================
#define CINE_STATEMENTS 95

enum {
    CINE_FIELD_STATEMENT = 0,   // the statement number itself
    CINE_FIELD_MODE_BYTE = 23,  // in the stream in only one of the reader's two modes
    CINE_FIELD_END       = 24,
};

enum {
    CINE_VALUE_U8      = 0,
    CINE_VALUE_U16     = 1,
    CINE_VALUE_U32     = 2,
    CINE_VALUE_STRING  = 3,     // zero-terminated UTF-16
    CINE_VALUE_U32_ALT = 4,     // four bytes, told apart from CINE_VALUE_U32 by the reader
    CINE_VALUE_END     = 5,
};

struct CineStatementField {
    u32 index;
    u32 fieldId;
    u32 kind;
};

// Indexed by statement number; null for a number without a statement. The
// start-up table fills it before main and it does not change afterwards.
extern const CineStatementField * CineStatementTable[CINE_STATEMENTS];

// Sets the definitions of the statements the reader knows; run once by the
// start-up table before main.
void CineStatementTableInit ();

//============================================================================
// The context
//============================================================================
// Registers the create and destroy procedures of the cinematic client's
// context (the property slot PROP_SLOT_CINEMATIC); run once by the start-up table before main.
void CineCliRegister ();
