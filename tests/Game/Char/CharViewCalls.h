// CharViewCalls: the agent view's recorded calls in the form the character client's tests compare and print them.
#pragma once

#include "Game/AgentView/AvForTest.h"

#include <ostream>
#include <string>
#include <vector>

struct CharViewCall {
    std::string      name;
    std::vector<u32> args;
    bool operator== (const CharViewCall & other) const { return name == other.name && args == other.args; }
};

inline std::ostream & operator<< (std::ostream & out, const CharViewCall & call) {
    out << call.name << "{";
    for (u32 arg : call.args)
        out << " " << arg;
    return out << " }";
}

// The calls recorded since the record was last cleared, in order.
inline std::vector<CharViewCall> CharViewCallsRecorded () {
    unsigned                  count = 0;
    const AvCall *            calls = AvGetCallsForTest(&count);
    std::vector<CharViewCall> seen;
    for (unsigned i = 0; i < count; ++i)
        seen.push_back({ calls[i].name, std::vector<u32>(calls[i].args, calls[i].args + calls[i].argCount) });
    return seen;
}
