// A helper program (ffmpeg) run beside the front end, so that it can never
// hold the front end up: it runs in a session of its own, with no terminal
// (a Ctrl-C typed there is the front end's to act on, and writing to the
// terminal can never stop it with SIGTTOU), its standard output going
// nowhere and its standard error kept, so that a failure is told in the
// front end's one line. Waiting for it ends at a further stop signal, and a
// few seconds after the one that stopped the run; it is then killed, and
// never left running when the front end ends.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace frontend {

class ChildProcess {
 public:
  // How long a child may go on finishing after a stop signal.
  static constexpr int kGraceSeconds = 5;

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0], found on the PATH, with standard input from inputFd
  // (-1: /dev/null). Returns why it could not start, empty on success;
  // notInstalled is set when no such program is on the PATH.
  std::string Start(const std::vector<std::string>& argv, int inputFd, bool* notInstalled = nullptr);
  bool Running() const { return pid_ > 0; }
  // Waits for it to end; returns empty when it exited with status 0, else
  // why not in a few words: "exit status 1: <its last line of errors>".
  std::string Wait();
  // Ends it at once (it and anything it started) and waits for it.
  void Kill();

 private:
  std::string Summary(const std::string& how) const;

  pid_t pid_ = -1;
  int errors_ = -1;  // an anonymous file holding its standard error
};

}  // namespace frontend
