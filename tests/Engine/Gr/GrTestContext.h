// GrTestContext: the interactive context the graphics tests make their objects on.
#pragma once

#include "Base/Rtl/Prop.h"

#include <gtest/gtest.h>

namespace GrTestContext {

// Graphics objects are made on the interactive context's thread only.
class Fixture : public ::testing::Test {
protected:
    void EnterInteractive () {
        m_prevContext = PropContextGet();
        m_context     = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
    }
    void LeaveInteractive () {
        PropContextSet(m_prevContext);
        PropContextDestroy(m_context);
        m_context = nullptr;
    }
    void SetUp () override { EnterInteractive(); }
    void TearDown () override { LeaveInteractive(); }

    PropContext * m_prevContext = nullptr;
    PropContext * m_context     = nullptr;
};

} // namespace GrTestContext
