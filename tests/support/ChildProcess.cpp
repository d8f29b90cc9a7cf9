// Child processes and stderr capture for the tests of the game's environment, and cases run again without
// root's powers.
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Runs programs in child processes with a chosen environment, collecting their stderr and how they
// ended, and captures this process's own stderr. RunChildWith does the forking and waiting.
// RanThisCaseAgainAndPassed uses it to run the current test alone in a new copy of this program,
// and RanAgainWherePermissionsHold builds on that for root, whom file modes don't stop: a variable
// in the environment tells the copy to give up its capabilities before it goes on with the case.
extern char** environ;

ChildResult RunChild(const std::string& program, const std::string& folder,
                     const std::vector<std::string>& unset, const std::map<std::string, std::string>& set,
                     int deadlineSeconds, const std::vector<std::string>& args) {
  return RunChildWith({}, program, folder, unset, set, deadlineSeconds, args);
}

ChildResult RunChildWith(const ChildSetup& setup, const std::string& program, const std::string& folder,
                         const std::vector<std::string>& unset, const std::map<std::string, std::string>& set,
                         int deadlineSeconds, const std::vector<std::string>& args) {
  // The environment and arguments are built before the fork: if this process has other threads,
  // the child may not safely allocate memory before execve.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // A name in `set` loses its inherited entry, so it appears once, with the new value. A name in
    // both `unset` and `set` ends up set.
    bool drop = set.count(name) > 0;
    for (const std::string& u : unset) drop = drop || u == name;
    if (!drop) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers lead into the strings of `env`, which must not change from here until execve;
  // `words` and `argv` are tied in the same way.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int broken[2];
    // With both ends closed after dup2, stderr is a pipe nobody reads, and the program's first
    // write to it raises SIGPIPE. Nothing then reaches errorOutput.
    if (setup.stderrBrokenPipe && pipe(broken) == 0) {
      signal(SIGPIPE, SIG_DFL);  // as a shell starts a program, whatever this test program does with it
      dup2(broken[1], STDERR_FILENO);
      close(broken[0]);
      close(broken[1]);
    } else {
      dup2(pipeFds[1], STDERR_FILENO);
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    // Comes before execve, so a relative `program` is looked up from `folder`. Exit code 127 means
    // the folder or the program could not be used, 126 that the handle limit was refused.
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (setup.fileHandles > 0) {
      // Soft and hard limits are both lowered, so a program without privileges cannot raise its
      // own again.
      const rlimit handles{static_cast<rlim_t>(setup.fileHandles), static_cast<rlim_t>(setup.fileHandles)};
      if (setrlimit(RLIMIT_NOFILE, &handles) != 0) _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    // _exit and not exit: the child holds copies of the parent's stdio buffers and exit handlers,
    // which must not run a second time.
    _exit(127);
  }
  // The parent's copy of the writing end must go, or the pipe would never report its end.
  close(pipeFds[1]);
  // Without this, the read loops below would block while a silent child still runs, and the
  // deadline would never be looked at.
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
  int status = 0;
  bool ended = false;
  while (!ended) {
    pollfd p{pipeFds[0], POLLIN, 0};
    // Wakes on output or after 50 ms, so that an ended child or a passed deadline is noticed soon.
    // Reading on every pass also keeps a child that writes a lot from blocking on a full pipe.
    poll(&p, 1, 50);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
      result.errorOutput.append(buffer, static_cast<std::size_t>(n));
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      result.hung = true;
      kill(pid, SIGKILL);
      // Collects the killed child, so that no zombie stays behind and `status` is filled in.
      waitpid(pid, &status, 0);
      ended = true;
    }
  }
  char buffer[4096];
  ssize_t n = 0;
  // The child may have written between the last read and its end. The pipe is still non-blocking,
  // so a process it left behind with stderr open cannot hold this up.
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    result.errorOutput.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  // A child killed at the deadline takes the second branch: `hung` is set, `exited` is not, and
  // `signal` is SIGKILL.
  if (!result.hung && WIFEXITED(status)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

namespace {

// Set in the child process that runs a case again without capabilities.
constexpr char kWithoutCapabilities[] = "ORVEX_TEST_WITHOUT_CAPABILITIES";
// What that child writes to stderr once it has given them up and found the file unreadable.
constexpr char kRunsWithoutCapabilities[] = "runs where file permissions hold: ";

bool CanOpen(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Clears the effective, permitted and inheritable capabilities of the calling thread, for good; the threads
// it starts later inherit the empty sets. Returns why it could not, or "".
std::string GiveUpCapabilities() {
  // Process id 0 means the calling thread. Version 3 splits each capability set over two 32-bit
  // words, hence the array; leaving it zeroed clears them all.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capset, &header, sets) != 0) return std::string("capset: ") + std::strerror(errno);
  return "";
}

}  // namespace

// True tells the caller to stop, as the case was settled elsewhere or a failure was recorded.
// False means that `path` cannot be opened in this process and the case can go on here.
bool RanAgainWherePermissionsHold(const std::string& path) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Only the rerun has this variable, so it takes this branch and never starts a child of its own.
  if (std::getenv(kWithoutCapabilities) != nullptr) {
    const std::string refused = GiveUpCapabilities();
    if (!refused.empty()) {
      ADD_FAILURE() << "cannot give up the capabilities that let root read any file (" << refused << "), so "
                    << path << " cannot be made unreadable here";
      return true;
    }
    if (CanOpen(path)) {
      ADD_FAILURE() << path
                    << " still opens without any capability, though the case took its read permission away";
      return true;
    }
    // Written only after the file was found unreadable. The parent looks for this line with the
    // case's name.
    std::fprintf(stderr, "%s%s\n", kRunsWithoutCapabilities, name.c_str());
    std::fflush(stderr);
    return false;
  }
  // An ordinary user is refused already, so no child is needed.
  if (!CanOpen(path)) return false;

  const std::string why = path +
                          " opens in this process, as it does for root whatever its permissions, so "
                          "the case ran again in a child process without capabilities: ";
  std::string said;
  // An exit code of 0 alone does not show that the case got as far as the file, so the marker must
  // be in the output too. When the rerun itself failed, that failure is already recorded and no
  // second one is added.
  if (RanThisCaseAgainAndPassed({{kWithoutCapabilities, "1"}}, why, &said) &&
      said.find(kRunsWithoutCapabilities + name) == std::string::npos) {
    ADD_FAILURE() << why << "it never reached the file\n" << said;
  }
  return true;
}

bool RanThisCaseAgainAndPassed(const std::map<std::string, std::string>& set, const std::string& why,
                               std::string* errorOutput) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // /proc/self/exe is resolved here, in the parent, where it names this test program. The filter
  // limits the child to this one case, and the current folder is kept so that relative paths still
  // hold.
  const ChildResult r = RunChild(std::filesystem::read_symlink("/proc/self/exe").string(),
                                 std::filesystem::current_path().string(), {}, set, 300,
                                 {"--gtest_filter=" + name, "--gtest_brief=1"});
  // Filled in before the result is judged, so the caller gets the output of a failed run too.
  if (errorOutput) *errorOutput = r.errorOutput;
  if (r.hung) {
    ADD_FAILURE() << why << "it did not end within 300 s\n" << r.errorOutput;
  } else if (!r.exited) {
    ADD_FAILURE() << why << "it was killed by signal " << r.signal << "\n" << r.errorOutput;
  } else if (r.exitCode != 0) {
    ADD_FAILURE() << why << "it failed with exit code " << r.exitCode << " (its failures are above)\n"
                  << r.errorOutput;
  } else {
    return true;
  }
  return false;
}

StderrCapture::StderrCapture() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvex-stderr-XXXXXX").string();
  // mkstemp replaces the X's in `pattern` with the name it made, which is why the path is stored
  // only afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot make a file for stderr");
  path_ = pattern;
  // Text still buffered belongs to the old stderr and must leave before the descriptor is
  // switched.
  std::fflush(stderr);
  // Keeps the real stderr open under another number, so that Finish can put it back.
  saved_ = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

// Finish comes first: stderr must be restored even when the test never asked for the text, and the
// file is removed only after that.
StderrCapture::~StderrCapture() {
  Finish();
  std::remove(path_.c_str());
}

std::string StderrCapture::Finish() {
  // `saved_` is -1 once stderr is back, so a second call, such as the destructor's, skips the
  // restoring and just reads the file again.
  if (saved_ >= 0) {
    // Flushed while the descriptor still leads to the file, or the last words would go to the real
    // stderr.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::ifstream in(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
