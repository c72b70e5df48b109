// FcApiSeam: TEST SEAM ONLY: stands in for the server layer, the dependency table and the archive writer under the request logic.
#pragma once

#include "Net/FileCli/FcInt.h"

// TEST SEAM ONLY -- never set by the product. The request logic reaches the
// other three parts of the file client only through this table, so that its
// tests can watch the batches it sends and answer its archive checks without
// a server, a table or an archive writer. Every entry must be filled.
struct FcApiOpsForTest {
    // Server layer.
    void     (*srvInitialize)(bool fqdn);
    void     (*srvShutdown)();
    unsigned (*srvGetState)();
    void     (*srvGetProgress)(u32 * fileBytes, u32 * fileSize, u32 * totalBytes);
    void     (*srvSetTransfersActive)(bool active);
    void     (*srvSendRequest)(const FcFilePair * pairs, unsigned count);
    void     (*srvSendCancelAll)();
    void     (*srvSetProfile)(unsigned profile);
    void     (*srvDropCurrent)();
    unsigned (*srvGetClientPort)();
    // Dependency table.
    unsigned (*depParse)(unsigned bytes, const void * data);
    void     (*depExpand)(TArray<FcDepPair> * pairs, SortFileDepend ** state, bool noDepends);
    void     (*depFreeState)(SortFileDepend * state);
    void     (*depListAll)(TArray<FcDepPair> * pairs);
    void     (*depClear)();
    // Archive writer.
    bool     (*archiveCheck)(SortFileDepend ** state, unsigned priority, u32 fileId, u32 baseId, u32 * deltaBase,
                             bool * pending);
    void     (*archiveHandOver)(u32 fileId, u32 deltaBase, u32 checksum, u32 outputBytes, u32 compressedBytes,
                                void * data);
    unsigned (*archiveStep)(FcArchiveList list, bool final);
    void     (*archiveStart)(HArchive primary, HArchive snapshot);
    void     (*archiveStop)();
    void     (*archiveSetMode)(unsigned lowestPriority, bool holdHeavy);
    void     (*archiveDemoteAll)();
    void     (*archiveRelink)();
};

// Null restores the real parts. Only while the file client is shut down.
void FcApiSetOpsForTest (const FcApiOpsForTest * ops);
