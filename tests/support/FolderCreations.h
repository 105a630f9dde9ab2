#pragma once

#include "common/FileDescriptor.h"

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace murmela::test {

// Counts the entries made in one folder (not below it) from construction on,
// as the kernel reports them: one made and removed again counts too.
class FolderCreations {
 public:
  explicit FolderCreations(const QString& folder) : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watching_ =
        inotify_.isOpen() && ::inotify_add_watch(inotify_.get(), QFile::encodeName(folder).constData(), IN_CREATE) >= 0;
  }
  bool isWatching() const { return watching_; }

  // The entries made since the last call.
  int take() {
    int made = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t count = ::read(inotify_.get(), buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return made;
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_CREATE) ++made;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  FileDescriptor inotify_;
  bool watching_ = false;
};

}  // namespace murmela::test
