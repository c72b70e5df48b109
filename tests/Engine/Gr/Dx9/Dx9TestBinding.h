// Dx9TestBinding: the Direct3D 9 binding that the tests on a made device keep from one test to the next.
#pragma once

#include "Engine/Gr/Dx9/Dx9Bind.h"

#include <gtest/gtest.h>

// Under Wine a binding costs most of a second of CPU (a GL context, the adapter's format probing, the software
// rasteriser's JIT), and the binding goes with the last device that holds it. The tests that work on a made
// device do not test the binding, so the first of them keeps one reference for the tests after it; a test of
// the binding itself (its references, a fresh enumeration, a wrapped Direct3D object) lets it go first, and
// the program lets it go after its last test, so that acquires and releases stay balanced.
inline bool & Dx9TestBindingKept () {
    static bool s_kept = false;
    return s_kept;
}

inline void Dx9TestKeepBinding () {
    if (Dx9TestBindingKept())
        return;
    Dx9BindAcquire();   // counts even when binding fails: the release below balances it
    Dx9TestBindingKept() = true;
}

inline void Dx9TestLetBindingGo () {
    if (!Dx9TestBindingKept())
        return;
    Dx9TestBindingKept() = false;
    Dx9BindRelease();
}

class Dx9TestBindingEnvironment : public ::testing::Environment {
public:
    void TearDown () override { Dx9TestLetBindingGo(); }
};

// One for the program, however many of its sources include this.
inline ::testing::Environment * const g_dx9TestBindingEnvironment =
    ::testing::AddGlobalTestEnvironment(new Dx9TestBindingEnvironment);
