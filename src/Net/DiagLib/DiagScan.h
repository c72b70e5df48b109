// DiagScan: the diagnostic tool's reading of a web service's answer, kept apart from the sockets that fetch it.
#pragma once

#include "Base/Rtl/Types.h"

// The text between the answer's first "<body>" and the first "</body>" after
// it, with its length in *bodyBytes; null when the answer has no such pair.
const char * DiagAnswerBody (const char * answer, unsigned bytes, unsigned * bodyBytes);
