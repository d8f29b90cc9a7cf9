// Runs a program as a child process with an environment of the test's choosing, and what it wrote to stderr.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ChildResult {
  bool exited = false;      // ended by exit() rather than by a signal
  int exitCode = -1;        // when exited
  int signal = 0;           // when killed by a signal
  bool hung = false;        // still running at the deadline, then killed
  std::string errorOutput;  // everything written to stderr
};

// Starts `program` in `folder` with this process's environment less `unset`, plus `set`; waits at most
// `deadlineSeconds` for it to end.
ChildResult RunChild(const std::string& program, const std::string& folder,
                     const std::vector<std::string>& unset, const std::map<std::string, std::string>& set,
                     int deadlineSeconds);

// Collects what this process writes to stderr between construction and Finish().
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string Finish();

 private:
  int saved_ = -1;
  std::string path_;
};
