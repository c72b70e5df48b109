// AvCallLines: the agent view's recorded calls as text lines ("name arg arg..."), as the peer tests of the game clients compare them.
#pragma once

#include "Game/AgentView/AvForTest.h"

#include <string>
#include <vector>

// The calls recorded since the record was last cleared, in order; read on
// the context that makes them.
inline std::vector<std::string> AvCallLines () {
    std::vector<std::string> out;
    unsigned                 count = 0;
    const AvCall *           calls = AvGetCallsForTest(&count);
    for (unsigned i = 0; i < count; ++i) {
        std::string line = calls[i].name;
        for (unsigned a = 0; a < calls[i].argCount; ++a)
            line += " " + std::to_string(calls[i].args[a]);
        out.push_back(line);
    }
    return out;
}
