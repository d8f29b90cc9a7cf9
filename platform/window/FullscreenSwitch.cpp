/*
 * Tracks the wanted state apart from the one last asked for, and starts a change only when they
 * differ and none is pending.
 */
#include "platform/window/FullscreenSwitch.h"

FullscreenSwitch::Change FullscreenSwitch::Toggle(std::int64_t now) {
  wanted_ = !wanted_;
  return deadline_ ? Change::None : Start(now);
}

FullscreenSwitch::Step FullscreenSwitch::Look(bool arrived, std::int64_t now) {
  if (!deadline_ || (!arrived && now < *deadline_)) return {};
  deadline_.reset();
  return {true, Start(now)};
}

void FullscreenSwitch::Refused() {
  // Undoes the flip made in Start.
  asked_ = !asked_;
  wanted_ = asked_;
  deadline_.reset();
}

FullscreenSwitch::Change FullscreenSwitch::Start(std::int64_t now) {
  // Two presses while a change is on its way cancel out, so nothing starts after it.
  if (wanted_ == asked_) return Change::None;
  asked_ = wanted_;
  deadline_ = now + kAnswerNs;
  return asked_ ? Change::Enter : Change::Leave;
}
