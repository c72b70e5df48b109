// GrDevInt: the device record and its queues, as the graphics core's own files reach them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrId.h"

class CGrDebug;
class CGrPerfGraph;
class CIGrTexture;

// One fog state: the stack keeps the ones that pushes saved.
struct GrFogEntry {
    u32   color;        // ARGB
    float fogNear;
    float fogFar;
    float hazeFar;      // far before near, as the stack has always kept them
    float hazeNear;
};
static_assert(sizeof(GrFogEntry) == 20, "fog entries are five words");

struct GrDeviceConstant {
    float value[4];
};

// A command queue: records laid end to end, sent as one block.
struct GrQueue {
    TArray<u8> bytes;
    GrQueue () : bytes(65536) {}
};

#define GR_SORT_GROUPS 9

class CGrDevice : public CGrIdObject {
public:
    CGrDevice ();
    ~CGrDevice () override;

    bool InFrame () const { return m_inFrame != 0; }
    bool InSubFrame () const { return m_inSubFrame != 0; }

    CGrDebug *               m_debug;
    u32                      m_debugMode;
    u32                      m_skipPresent;
    TArray<GrFogEntry>       m_fogStack;
    u32                      m_inFrame;
    u32                      m_inSubFrame;
    u32                      m_interfaceId;
    TArray<GrDeviceConstant> m_constants;
    u32                      m_metrics[GR_MODES][GR_METRICS];
    u32                      m_metricMasks[GR_MODES];
    u32                      m_mode;
    u32                      m_modeState;
    GrQueue                  m_queues[GR_QUEUES];
    u32                      m_queueFlushing;
    CIGrTexture *            m_cursor;
    CIGrTexture *            m_colorTarget;
    CIGrTexture *            m_depthTarget;
    u32                      m_surfaceGeneration;
    char *                   m_title;
    u32                      m_updateFlags;
    u64                      m_lastFrameTime;
    CGrPerfGraph *           m_frameGraph;
    float                    m_triangles[GR_SORT_GROUPS];
};

// A handle (null: the default device) to its record; fatal ("ptr") when none.
CGrDevice * GrDeviceLookup (HGrDevice device);
// A device by its DDI id, as the upcalls find it.
CGrDevice * GrDeviceFromIndex (u32 deviceIndex);
// The default device, or null.
CGrDevice * GrDeviceGetDefault ();
// The shader quality level drawing into the device uses (GrDdiGetQualityLevel
// without the look-up of the device by its id, and the lock that takes).
u32 GrDeviceGetQualityLevel (const CGrDevice * device);

// A new record of `bytes` bytes (rounded up to DDI_RECORD_ALIGN) at the end
// of a queue, its size word written. Every command of every frame comes
// through here, so it is inline.
inline DdiCommand * GrDeviceQueueAppend (CGrDevice * device, u32 queue, u32 bytes) {
    // A back-end that appends while a queue is being sent (through an
    // upcall) must not write into the bytes it is walking: its record moves
    // to the next queue, which goes out later in this flush (0 and 1) or in
    // the next one (2).
    if (queue == device->m_queueFlushing)
        queue = (queue + 1) % GR_QUEUES;

    u32          size   = DdiRecordSize(bytes);
    DdiCommand * record = (DdiCommand *)device->m_queues[queue].bytes.GrowBy(size);
    record->size        = size;
    return record;
}
// Opens the frame, and the sub-frame after sending pending changes, as
// drawing into a device does.
void GrDeviceOpenFrame (CGrDevice * device);
// Sends the three queues; true when the last queue that held records was
// answered with 0, or when all were empty.
bool         GrDeviceFlushQueues (CGrDevice * device);

// The update flag that setting a metric of the current mode marks.
u32 GrDeviceMetricUpdateFlag (u32 metric);
// Stores a metric; with markUpdate and the current mode, marks its update flag.
void GrDeviceStoreMetric (CGrDevice * device, u32 mode, u32 metric, u32 value, bool markUpdate);
