// Child processes and stderr capture for the tests of the game's environment.
#include "robustness/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

// Runs the program in the given folder with a changed environment, collects what it writes to
// stderr and waits for its end, at most for the deadline. Only stderr is redirected; the child
// shares the other streams with the caller.
ChildResult RunChild(const std::string& program, const std::string& folder,
                     const std::vector<std::string>& unset, const std::map<std::string, std::string>& set,
                     int deadlineSeconds) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // A variable about to be set is dropped first, so the child never finds two entries of one
    // name.
    bool drop = set.count(name) > 0;
    for (const std::string& u : unset) drop = drop || u == name;
    if (!drop) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  // These pointers lead into the strings of env, which must not change from here until execve. All
  // of it is built before fork, so the child only makes system calls.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string argv0 = program;
  char* argv[] = {argv0.data(), nullptr};

  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // The folder is changed first, so a relative program path is looked up from there. Exit code
    // 127 stands for a failed chdir or execve, and _exit leaves the buffers copied from the parent
    // unflushed.
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  // Reads must not block: the loop has to get back to the deadline even when the child is silent.
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
  int status = 0;
  bool ended = false;
  while (!ended) {
    pollfd p{pipeFds[0], POLLIN, 0};
    poll(&p, 1, 50);
    char buffer[4096];
    ssize_t n = 0;
    // Emptying the pipe in each round keeps a child that writes a lot from blocking on a full
    // pipe.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
      result.errorOutput.append(buffer, static_cast<std::size_t>(n));
    // Asked before the deadline, so a child that has just ended in time is not called hung.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      result.hung = true;
      kill(pid, SIGKILL);
      // Collects the killed child, so no zombie stays behind and status holds its end.
      waitpid(pid, &status, 0);
      ended = true;
    }
  }
  // The child may have written between the last read and its end, so the rest is fetched here.
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    result.errorOutput.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  // A child killed at the deadline normally has both hung and signal set, the latter to SIGKILL.
  if (!result.hung && WIFEXITED(status)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

StderrCapture::StderrCapture() {
  // mkstemp replaces the X's in this string itself, so afterwards it holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvex-stderr-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot make a file for stderr");
  path_ = pattern;
  // Text still buffered belongs to the old stderr and must leave before the descriptor is
  // switched.
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

StderrCapture::~StderrCapture() {
  Finish();
  std::remove(path_.c_str());
}

// Puts stderr back once, with -1 marking that it is done, and returns the whole text. Later calls,
// the destructor's included, only read the file again.
std::string StderrCapture::Finish() {
  if (saved_ >= 0) {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::ifstream in(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
