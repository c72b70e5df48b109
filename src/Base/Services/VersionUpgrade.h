// VersionUpgrade: the chain of per-version steps that bring a stored blob to the current version.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Turns a blob of one version into the next version's bytes in out (which
// arrives empty); zero when it cannot.
typedef int (* VersionUpgradeProc)(unsigned bytes, const void * data, void * user, TArray<u8> * out);

// Runs table[fromVersion] .. table[toVersion - 1] and returns the version
// reached: the chain stops at a missing (null) or failing procedure. The
// blob of the version reached is always left in out. data may be out's own
// storage.
unsigned VersionUpgradeChain (const void * data, unsigned bytes, unsigned fromVersion, unsigned toVersion,
                              const VersionUpgradeProc table[], void * user, TArray<u8> * out);
