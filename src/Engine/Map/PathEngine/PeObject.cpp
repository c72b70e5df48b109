// PeObject: the PathEngine object: the library, its interface, the agent shape and the mesh.
#include "Engine/Map/PathEngine/PeInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"

#include <windows.h>

// The outline of a walking agent, in integer world units.
#define SHAPE_POINTS 6
static const i32 s_shapeCoords[SHAPE_POINTS * 2] = { 0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3 };

int PeErrorHandler::Handle (const char * type, const char * message, const char * const * attributes) {
    LogPrintW(2, L"Path error (%S): %S", type ? type : "", message ? message : "");
    return 0;
}

static void PeAttach (PeMesh * pe, iPeInterface * sdk) {
    pe->sdk   = sdk;
    pe->shape = sdk->NewShape(SHAPE_POINTS, s_shapeCoords);
}

// The library is optional and looked for only in the program's own folder:
// a bare name would search the working folder and the path, where anyone
// could plant one.
static void PeLoad (PeMesh * pe) {
    *pe = PeMesh{};
    HMODULE library = LoadLibraryExW(L"PathEngine.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (!library)
        return;
    FARPROC proc = GetProcAddress(library, MAKEINTRESOURCEA(1));
    if (!proc) {
        FreeLibrary(library);
        return;
    }
    pe->library = library;
    // The export's real type is the library's; FARPROC only names an address.
    pe->proc    = reinterpret_cast<void *>(proc);
    pe->handler = new PeErrorHandler;
    iPeInterface * sdk = reinterpret_cast<PeSdkGetInterfaceProc>(pe->proc)(pe->handler);
    if (sdk)
        PeAttach(pe, sdk);
}

PeMesh * PeCreate () {
    PeMesh * pe = new PeMesh;
    PeLoad(pe);
    return pe;
}

PeMesh * PeCreateFromChunk (unsigned bytes, const void * data) {
    PeMesh * pe = PeCreate();
    if (!PeLoadMesh(pe, bytes, data)) {
        PeDestroy(pe);
        return nullptr;
    }
    return pe;
}

PeMesh * PeCreateWithInterfaceForTest (iPeInterface * sdk) {
    ASSERT(sdk);
    PeMesh * pe = new PeMesh{};
    PeAttach(pe, sdk);
    return pe;
}

void PeDestroy (PeMesh * pe) {
    ASSERT(pe);
    if (pe->sdk)
        pe->sdk->DeleteAllObjects();
    delete pe->handler;
    if (pe->library)
        FreeLibrary(static_cast<HMODULE>(pe->library));
    delete pe;
}

bool PeLoadMesh (PeMesh * pe, unsigned bytes, const void * data) {
    ASSERT(pe);
    if (pe->mesh) {
        // The library frees its objects only all at once; the shape goes with
        // them and is made again.
        pe->sdk->DeleteAllObjects();
        pe->mesh  = nullptr;
        pe->shape = pe->sdk->NewShape(SHAPE_POINTS, s_shapeCoords);
    }
    if (!bytes || !pe->sdk)
        return true;
    ASSERT(data);
    pe->mesh = pe->sdk->LoadMeshFromBuffer("tok", static_cast<const char *>(data), bytes, nullptr);
    if (!pe->mesh)
        return false;
    pe->mesh->GenerateCollisionPreprocessFor(pe->shape, nullptr);
    pe->mesh->GeneratePathfindPreprocessFor(pe->shape, nullptr);
    return true;
}

bool PeIsLoaded (const PeMesh * pe) {
    ASSERT(pe);
    return pe->mesh != nullptr;
}
