#pragma once

#include <sys/types.h>

#include <cstddef>

namespace murmela {

// How copying one file's bytes into another went: `error` is 0 when every
// byte was copied, else the errno of what failed, and `writing` says whether
// the write failed rather than the read.
struct ContentCopy {
  int error = 0;
  bool writing = false;
};

// The kernel's own ways of copying a file's content. Tests put in calls that
// refuse, as across file systems (EXDEV), on an older kernel (ENOSYS) or on
// a file system without them (EOPNOTSUPP), or that stop part-way.
struct KernelCopy {
  // FICLONE: `target` shares the blocks of `source`. 0, or -1 with errno.
  int (*clone)(int source, int target);
  // copy_file_range(2) of at most `length` bytes from where both files
  // stand: the count copied (0 at the end of `source`), or -1 with errno.
  ssize_t (*copyRange)(int source, int target, std::size_t length);
};
int cloneFile(int source, int target);
ssize_t copyFileRange(int source, int target, std::size_t length);
inline constexpr KernelCopy kSystemKernelCopy{cloneFile, copyFileRange};

// Copies what `source` holds, from its start to its end as it reads, into
// `target` (a new, empty file; both open at offset 0): a reflink where the
// file system offers one (FICLONE: the blocks are shared, nothing is
// copied), else copy_file_range (the kernel copies, or the file system does
// it on its side), else read and write through a buffer from where the
// kernel stopped.
ContentCopy copyFileContents(int source, int target, const KernelCopy& kernel = kSystemKernelCopy);

}  // namespace murmela
