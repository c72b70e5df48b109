// FrameFormSeam: the frame system below the form registry: one root frame without children, of a size the target sets.
#pragma once

#include "Engine/Frame/FrameInt.h"

// The root, whose form part a target sets to ask the form code about a control or a form.
Frame * FrameFormSeamRoot ();
void    FrameFormSeamSetRootSize (float width, float height);
