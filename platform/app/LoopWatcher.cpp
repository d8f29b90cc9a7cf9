// The one watcher of the main window's events, and the generator that reports its draws to it.
#include "platform/app/LoopWatcher.h"

namespace {
LoopWatcher*& Watcher() {
  static LoopWatcher* watcher = nullptr;
  return watcher;
}
}  // namespace

void WatchLoop(LoopWatcher* watcher) {
  Watcher() = watcher;
}

LoopWatcher* WatchingLoop() {
  return Watcher();
}

double WatchedRandom::Random() {
  const double r = inner_->Random();
  if (LoopWatcher* watcher = WatchingLoop()) watcher->Drawn(r);
  return r;
}
