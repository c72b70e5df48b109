// SndScriptWriter: the tests' writer of sound script files (chunk files of type 8) and a small assembler of their byte code.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace SndScriptWriter {

// The machine's opcodes, in their order.
enum Op : uint8_t {
    PUSHL, STOREL, PUSHI, DROP, ADD, SUB, LT, JZ, JNZ, JMP, END, WAIT, RND, PLAY, PAN, VOL,
    PITCH, MODE3D, SKIP, LOOP, VOLKEY, PANKEY, PITCHKEY, VOLMB, CAT, MSTATE, MUSIC, BUSY, EQ, ENV, MACTIVE, MSTOP,
    SETMSTATE, PRIO, THEME, THEMEBIT, METER, CALL, MFADE, RNDX, NE, TYPESCALE, ROOMFADE, DIST, SETV, GETV, SETG, GETG,
    OP_COUNT
};

// Byte code built instruction by instruction, little-endian operands.
struct Asm {
    std::string code;

    Asm & Op (uint8_t op) {
        code.push_back((char)op);
        return *this;
    }
    Asm & Byte (uint8_t op, uint8_t n) {
        Op(op);
        code.push_back((char)n);
        return *this;
    }
    Asm & PushL (uint8_t n) { return Byte(PUSHL, n); }
    Asm & StoreL (uint8_t n) { return Byte(STOREL, n); }
    Asm & PushI (int32_t v) {
        Op(PUSHI);
        for (unsigned i = 0; i < 4; ++i)
            code.push_back((char)(((uint32_t)v >> (8 * i)) & 0xFF));
        return *this;
    }
    Asm & Jump (uint8_t op, uint16_t target) {
        Op(op);
        code.push_back((char)(target & 0xFF));
        code.push_back((char)(target >> 8));
        return *this;
    }
    Asm & Jz (uint16_t t) { return Jump(JZ, t); }
    Asm & Jnz (uint16_t t) { return Jump(JNZ, t); }
    Asm & Jmp (uint16_t t) { return Jump(JMP, t); }
    // Pushes each value, then the opcode: Call(RND, {7, 3}).
    Asm & Call (uint8_t op, std::initializer_list<int32_t> values) {
        for (int32_t v : values)
            PushI(v);
        return Op(op);
    }
    uint16_t Here () const { return (uint16_t)code.size(); }
};

inline void Word (std::string & out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out.push_back((char)((v >> (8 * i)) & 0xFF));
}

// The chunk file: the signature "ffxq", the type byte 8, chunk 1 the names as
// NUL-terminated UTF-16 and chunk 2 the code. A null part leaves its chunk out.
// Names are any string of 16-bit units (std::wstring here, std::u16string
// where wchar_t is wider).
template <class Name = std::wstring>
inline std::string File (const std::vector<Name> * names, const std::string * code, uint8_t type = 8) {
    std::string out = "ffxq";
    out.push_back((char)type);
    if (names) {
        std::string text;
        for (const Name & n : *names) {
            for (auto c : n) {
                text.push_back((char)((uint16_t)c & 0xFF));
                text.push_back((char)((uint16_t)c >> 8));
            }
            text.append(2, '\0');
        }
        Word(out, 1);
        Word(out, (uint32_t)text.size());
        out += text;
    }
    if (code) {
        Word(out, 2);
        Word(out, (uint32_t)code->size());
        out += *code;
    }
    return out;
}

} // namespace SndScriptWriter
