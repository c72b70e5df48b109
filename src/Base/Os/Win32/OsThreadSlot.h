// OsThreadSlot: per-thread pointer slots kept in the system's thread-local storage.
#pragma once

// The compiler's thread_local is emulated on this platform: every read of
// one takes a process-wide spin lock. Values read on hot paths live in a
// slot instead, whose read is the system's own and takes no lock.
//
// A slot reads null on every thread until that thread sets it. Slots are
// never freed: a module takes one for the life of the process.
unsigned OsThreadSlotAlloc ();
void *   OsThreadSlotGet (unsigned slot);
void     OsThreadSlotSet (unsigned slot, void * value);
