#pragma once

#include "common/InstanceLock.h"

namespace murmela {

// A lock file that a process of this machine that has ended holds, as its
// record reads (the process is made and ended here).
QByteArray deadOwnersLock();

// One round of starts that find the dead owner's lock `record` at `path` at
// the same moment, where flock fails (ENOLCK): `starts` processes are
// forked, let go at once, and each takes the lock. Returns how many took
// it (-1 where the round could not be run); they hold it until the round ends.
int startsThatTookDeadLock(const QString& path, const QByteArray& record, int starts);

}  // namespace murmela
