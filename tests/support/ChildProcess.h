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

// Starts `program` with `args` in `folder` with this process's environment less `unset`, plus `set`; waits at
// most `deadlineSeconds` for it to end.
ChildResult RunChild(const std::string& program, const std::string& folder,
                     const std::vector<std::string>& unset, const std::map<std::string, std::string>& set,
                     int deadlineSeconds, const std::vector<std::string>& args = {});

// What the child starts with beyond its environment.
struct ChildSetup {
  bool stderrBrokenPipe = false;  // stderr a pipe whose reading end is closed (errorOutput stays empty)
  int fileHandles = 0;            // when > 0, the most file handles the child may have open
};
// RunChild, with the child set up so.
ChildResult RunChildWith(const ChildSetup& setup, const std::string& program, const std::string& folder,
                         const std::vector<std::string>& unset, const std::map<std::string, std::string>& set,
                         int deadlineSeconds, const std::vector<std::string>& args = {});

// Runs the test case now running again, alone, in a child process of this test program with `set` added to
// its environment, waiting at most 300 s; how the child failed (still running then, killed by a signal, a
// failed exit) is a failure here, said after `why`. True when the case passed there; what it wrote to stderr
// in `errorOutput` when given.
bool RanThisCaseAgainAndPassed(const std::map<std::string, std::string>& set, const std::string& why,
                               std::string* errorOutput = nullptr);

// For a test case about a file the game must find unreadable at `path`. Root reads any file whatever its
// permissions, so where this process can still open the file, the case runs again in a child process of this
// test program that gives up every capability (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH among them) before
// the game loads; then this returns true here, where the case passes or fails with the child's run, and goes
// no further. Where the file is unreadable already, and in that child once it is, this returns false: the
// case goes on in this process. A child that cannot give the capabilities up, or can still open the file
// without them, fails the case saying why.
bool RanAgainWherePermissionsHold(const std::string& path);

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
