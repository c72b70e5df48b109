// Composite: the composite data's life: loaded when the game starts, released on quit.
// LEAST STAND-IN: a loaded flag only; the composite module reads archive file 13,290 for the game's models.
#include "Game/Composite/Composite.h"

static bool s_loaded;

void CompositeLoadData () {
    // The composite records are read from the archive by the composite
    // builder itself; until it exists there is only the state to keep.
    s_loaded = true;
}

void CompositeReleaseAll () {
    s_loaded = false;
}

bool CompositeIsLoaded () {
    return s_loaded;
}
