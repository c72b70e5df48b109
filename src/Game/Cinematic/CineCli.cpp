// CineCli: the statement definitions of the cinematic script reader.
#include "Game/Cinematic/CineCli.h"

const CineStatementField * CineStatementTable[CINE_STATEMENTS];

//============================================================================
// Definitions: the statement number, then (but for statements 8 and 9) the
// mode byte, field 1 and field 2, then the statement's own fields.
//============================================================================
static const CineStatementField s_statement1[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement8[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 19, CINE_VALUE_U8 },
    { 2, 20, CINE_VALUE_U32 },
    { 3, 21, CINE_VALUE_U32 },
    { 4, 22, CINE_VALUE_U32 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement9[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 19, CINE_VALUE_U8 },
    { 2, 20, CINE_VALUE_U32 },
    { 3, 21, CINE_VALUE_U32 },
    { 4, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement10[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U16 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement11[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U16 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement12[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U16 },
    { 5, 17, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement13[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, 17, CINE_VALUE_U8 },
    { 6, 18, CINE_VALUE_U16 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement14[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32_ALT },
    { 5, 17, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement15[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32_ALT },
    { 6, 18, CINE_VALUE_U8 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement16[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32_ALT },
    { 5, 17, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement17[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32_ALT },
    { 6, 18, CINE_VALUE_U8 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement18[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32_ALT },
    { 5, 17, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement19[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32_ALT },
    { 6, 18, CINE_VALUE_U8 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement20[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U16 },
    { 5, 17, CINE_VALUE_U16 },
    { 6, 18, CINE_VALUE_U16 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement21[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement22[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, 17, CINE_VALUE_U8 },
    { 6, 18, CINE_VALUE_U32 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement23[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 7, CINE_VALUE_U16 },
    { 5, 8, CINE_VALUE_U16 },
    { 6, 9, CINE_VALUE_U8 },
    { 7, 10, CINE_VALUE_U8 },
    { 8, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement24[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 10, CINE_VALUE_U8 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement25[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 11, CINE_VALUE_U8 },
    { 5, 12, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement26[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 12, CINE_VALUE_U8 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement27[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement28[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement29[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 14, CINE_VALUE_U8 },
    { 5, 13, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement30[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 14, CINE_VALUE_U8 },
    { 5, 13, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement31[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 14, CINE_VALUE_U8 },
    { 5, 13, CINE_VALUE_U8 },
    { 6, 15, CINE_VALUE_U8 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement32[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 13, CINE_VALUE_U8 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement33[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 14, CINE_VALUE_U8 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement34[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_STRING },
    { 5, 17, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement37[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U8 },
    { 6, 18, CINE_VALUE_U16 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement40[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_STRING },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement41[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_STRING },
    { 6, 18, CINE_VALUE_STRING },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement44[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement50[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement51[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement52[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, 18, CINE_VALUE_U32 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement53[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, 18, CINE_VALUE_U32 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement54[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement55[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement56[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement57[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, 18, CINE_VALUE_U8 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement58[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U32 },
    { 5, 17, CINE_VALUE_U32 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement76[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_STRING },
    { 5, 17, CINE_VALUE_STRING },
    { 6, 18, CINE_VALUE_U16 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement82[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U16 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement83[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement84[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, 17, CINE_VALUE_U8 },
    { 6, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement85[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U16 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement86[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, 17, CINE_VALUE_U8 },
    { 6, 18, CINE_VALUE_U8 },
    { 7, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement89[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};
static const CineStatementField s_statement90[] = {
    { 0, 0, CINE_VALUE_U8 },
    { 1, 23, CINE_VALUE_U8 },
    { 2, 1, CINE_VALUE_U8 },
    { 3, 2, CINE_VALUE_U32 },
    { 4, 16, CINE_VALUE_U8 },
    { 5, CINE_FIELD_END, CINE_VALUE_END },
};

//============================================================================
// Start-up
//============================================================================
void CineStatementTableInit () {
    CineStatementTable[1] = s_statement1;
    CineStatementTable[8] = s_statement8;
    CineStatementTable[9] = s_statement9;
    CineStatementTable[10] = s_statement10;
    CineStatementTable[11] = s_statement11;
    CineStatementTable[12] = s_statement12;
    CineStatementTable[13] = s_statement13;
    CineStatementTable[14] = s_statement14;
    CineStatementTable[15] = s_statement15;
    CineStatementTable[16] = s_statement16;
    CineStatementTable[17] = s_statement17;
    CineStatementTable[18] = s_statement18;
    CineStatementTable[19] = s_statement19;
    CineStatementTable[20] = s_statement20;
    CineStatementTable[21] = s_statement21;
    CineStatementTable[22] = s_statement22;
    CineStatementTable[23] = s_statement23;
    CineStatementTable[24] = s_statement24;
    CineStatementTable[25] = s_statement25;
    CineStatementTable[26] = s_statement26;
    CineStatementTable[27] = s_statement27;
    CineStatementTable[28] = s_statement28;
    CineStatementTable[29] = s_statement29;
    CineStatementTable[30] = s_statement30;
    CineStatementTable[31] = s_statement31;
    CineStatementTable[32] = s_statement32;
    CineStatementTable[33] = s_statement33;
    CineStatementTable[34] = s_statement34;
    CineStatementTable[37] = s_statement37;
    CineStatementTable[40] = s_statement40;
    CineStatementTable[41] = s_statement41;
    CineStatementTable[44] = s_statement44;
    CineStatementTable[50] = s_statement50;
    CineStatementTable[51] = s_statement51;
    CineStatementTable[52] = s_statement52;
    CineStatementTable[53] = s_statement53;
    CineStatementTable[54] = s_statement54;
    CineStatementTable[55] = s_statement55;
    CineStatementTable[56] = s_statement56;
    CineStatementTable[57] = s_statement57;
    CineStatementTable[58] = s_statement58;
    CineStatementTable[76] = s_statement76;
    CineStatementTable[82] = s_statement82;
    CineStatementTable[83] = s_statement83;
    CineStatementTable[84] = s_statement84;
    CineStatementTable[85] = s_statement85;
    CineStatementTable[86] = s_statement86;
    CineStatementTable[89] = s_statement89;
    CineStatementTable[90] = s_statement90;
}
