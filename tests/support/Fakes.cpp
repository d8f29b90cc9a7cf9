// The sound system that notes what it is asked, and the queued random draws.
#include "support/Fakes.h"

#include "platform/base/Exceptions.h"

void RecordingSound::Load(const std::string& path) {
  log_->calls.push_back("load " + path);
  if (log_->unreadable.count(path)) throw EMCIDeviceError("cannot open " + path);
}

bool RecordingSound::Start() {
  log_->calls.push_back("start");
  return true;
}

void RecordingSound::Unload() {
  log_->calls.push_back("unload");
}

double ScriptedRandom::Random() {
  if (draws.empty()) return then ? then->Random() : 0.5;
  const double r = draws.front();
  draws.pop_front();
  return r;
}
