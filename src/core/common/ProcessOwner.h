#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace murmela {

// Who made a file or holds a lock, told apart as far as another process can
// tell it: the machine, the machine's boot, the pid namespace and the process
// id inside it (with the moment that process started, where it is known). A
// process id alone names a process only on its own machine, in its own boot
// and pid namespace: a home shared by two machines, or by a sandboxed and a
// native instance, holds files whose maker's id means nothing here.
struct ProcessOwner {
  // The machine: 16 hex digits of a hash of its machine id ("/etc/machine-id")
  // or, where it has none, of its host name.
  QString machine;
  // The boot: the first 16 hex digits of the kernel's boot id; empty where the
  // system does not say.
  QString boot;
  // The pid namespace: the inode of "/proc/self/ns/pid" in decimal; empty
  // where the system does not say.
  QString pidNamespace;
  long long pid = 0;
  // When the process started, in clock ticks after the boot ("/proc/<pid>/
  // stat"): tells a process from a later one that took its id. 0: unknown.
  long long startTicks = 0;

  // This process: read once, and again in a child forked without exec.
  static const ProcessOwner& current();

  enum class Liveness {
    ended,    // proven gone: no such process on this kernel, or the machine booted since
    running,  // a process of that id (and start) lives on this kernel
    unknown,  // another machine, or a pid namespace this one cannot see: nothing here can tell
  };
  // How the owner's process looks from `here` (the current process unless a
  // test says otherwise). A pid namespace below this one (a sandbox started
  // from here) shows its processes in /proc, and is looked at there.
  Liveness liveness(const ProcessOwner& here = current()) const;

  // Whether the owner ran on the kernel `here` runs on: the same boot, which
  // every container and sandbox on one kernel shares whatever its machine id.
  // Locks taken with flock on this kernel are seen by every process on it.
  bool onKernelOf(const ProcessOwner& here = current()) const;
  // Whether the owner ran on the machine `here` runs on: its machine id, or
  // its kernel where a container has a machine id of its own.
  bool onMachineOf(const ProcessOwner& here = current()) const { return machine == here.machine || onKernelOf(here); }

  // A form for file names, "<pid>.<namespace>.<boot>.<machine>" (no "-",
  // "/" or white space); the start is left out.
  QString nameTag() const;
  // Reads a name tag back; none for a text of another form.
  static std::optional<ProcessOwner> fromNameTag(QStringView tag);

  bool operator==(const ProcessOwner&) const = default;
};

// The start of process `pid` in clock ticks after the boot; 0 where it cannot
// be read (no such process, no /proc).
long long processStartTicks(long long pid);

}  // namespace murmela
