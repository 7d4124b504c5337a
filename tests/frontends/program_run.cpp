/*
 * Runs a program as a child process with chosen arguments, environment, folder and standard
 * output, and hands back its exit code and what it printed. Run spawns the child, lets the
 * caller's whileRunning act on it, then waits until it ends or its time is up; the WaitFor
 * functions poll for a state another process brings about. The disk types mount small file systems
 * that last as long as the object, and the remaining helpers read and write files or prepare a
 * command line.
 */
#include "tests/frontends/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace frontend_test {

namespace {

std::string NameOf(const std::string& setting) { return setting.substr(0, setting.find('=')); }

// The current environment with the changes applied. A change without '=' removes the variable:
// after {"A=1", "A"} the later bare A wins and A is unset.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool changed = false;
    for (const std::string& c : changes) changed |= NameOf(c) == NameOf(*e);
    if (!changed) env.push_back(*e);
  }
  // A later change of a name overrides an earlier one.
  for (size_t i = 0; i < changes.size(); ++i) {
    bool overridden = false;
    for (size_t j = i + 1; j < changes.size(); ++j) overridden |= NameOf(changes[j]) == NameOf(changes[i]);
    if (!overridden && changes[i].find('=') != std::string::npos) env.push_back(changes[i]);
  }
  return env;
}

}  // namespace

Outcome Run(const Program& program) {
  TempFolder capture;
  const std::string outPath = capture.Path() + "/out", errPath = capture.Path() + "/err";
  std::vector<char*> args, envp;
  for (const std::string& a : program.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env = Environment(program.env);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Comes first because the actions run in order: a relative stdoutTo is then resolved from this
  // folder.
  if (!program.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, program.folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string& stdoutTo = program.stdoutTo.empty() ? outPath : program.stdoutTo;
  int pipeFds[2] = {-1, -1};  // a pipe for standard output: read end, write end
  if (program.stdoutIs == StandardOutput::kClosed) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else if (program.stdoutIs == StandardOutput::kReaderGone && pipe(pipeFds) == 0) {
    // With no reader left before the child starts, its first write to the pipe raises SIGPIPE, or
    // fails with EPIPE if that is ignored.
    close(pipeFds[0]);
    pipeFds[0] = -1;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else if ((program.stdoutIs == StandardOutput::kPipe || program.stdoutIs == StandardOutput::kNonBlockingPipe) &&
             pipe2(pipeFds, O_CLOEXEC) == 0) {
    // O_NONBLOCK belongs to the open pipe end, so the child's duplicate has it too; the read end
    // here still blocks.
    if (program.stdoutIs == StandardOutput::kNonBlockingPipe)
      fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  } else if (program.stdoutIs == StandardOutput::kDescriptor) {
    posix_spawn_file_actions_adddup2(&actions, program.stdoutFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (program.ownProcessGroup) {
    // Group 0 makes the child the leader of a new group numbered by its own pid, so kill(-pid)
    // reaches it and its children.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  }
  pid_t pid = -1;
  Outcome outcome;
  if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // While this copy of the write end stays open, the reader never sees the end of the pipe and the
  // join below would hang.
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  // The pipe's bytes, read as they come.
  std::string piped;
  // Drains the pipe while the child runs, as a child that fills it would block. The string is
  // touched here only after the join.
  std::thread reader;
  if (pipeFds[0] >= 0) {
    reader = std::thread([&piped, fd = pipeFds[0]] {
      char buffer[65536];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) piped.append(buffer, size_t(n));
      close(fd);
    });
  }
  if (pid < 0) {
    if (reader.joinable()) reader.join();
    return outcome;
  }
  // Runs before the deadline is set, so the time it takes does not count against timeoutSeconds.
  if (program.whileRunning) program.whileRunning(pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(program.timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      // Marks a timeout: exitCode then keeps the value Outcome starts with.
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A death by signal is reported as a shell does: SIGTERM, 15, gives 143.
  if (status != -1) outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (reader.joinable()) reader.join();
  // The reader has closed this descriptor, but its number still tells that a pipe was read. When
  // output went elsewhere, outPath was never created and out is empty.
  outcome.out = pipeFds[0] >= 0 ? piped : ReadFile(outPath);
  outcome.err = ReadFile(errPath);
  return outcome;
}

bool WaitForSize(const std::string& path, uint64_t bytes, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    // On failure file_size returns the largest value, which passes the comparison, so the error
    // has to be checked as well.
    if (std::filesystem::file_size(path, error) >= bytes && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Looks through the process's descriptor links in /proc. These hold absolute, resolved paths, so
// the wanted path is resolved likewise, even if the file does not exist yet.
bool WaitForOpenFile(pid_t pid, const std::string& path, int seconds) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& fd : std::filesystem::directory_iterator(fds, error))
      if (std::filesystem::read_symlink(fd.path(), error) == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// With a capacity of 65536 and a PIPE_BUF of 4096, the pipe counts as full from 61440 bytes on.
bool WaitForFullPipe(int fd, int seconds) {
  const int capacity = fcntl(fd, F_GETPIPE_SZ);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int held = 0;
    // Within PIPE_BUF of its capacity: a write that small is all or nothing,
    // so a writer may wait with that much room left.
    if (ioctl(fd, FIONREAD, &held) == 0 && held + PIPE_BUF >= capacity) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The state letter follows the name in parentheses. The name may itself hold a ')', so the last
// one is sought. A zombie, 'Z', counts as gone, as does a missing stat file.
bool ProcessExists(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The shell takes argv[0] as $0 and the rest as $@, so no argument needs quoting. exec keeps the
// pid, so signals reach the program itself; if ulimit fails, it is not started.
std::vector<std::string> WithLimit(const std::string& option, int value, const std::vector<std::string>& argv) {
  std::vector<std::string> limited = {"/bin/sh", "-c", "ulimit " + option + " " + std::to_string(value) +
                                                           " && exec \"$0\" \"$@\""};
  limited.insert(limited.end(), argv.begin(), argv.end());
  return limited;
}

// A file that cannot be opened reads as empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes, bool executable) {
  std::ofstream(path, std::ios::binary) << bytes;
  if (executable) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TempFolder::TempFolder() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/frontend_test_XXXXXX";
  path_ = mkdtemp(pattern);
}

TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

SmallDisk::SmallDisk() {
  mounted_ = mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, "size=1m") == 0;
}

// The body runs before folder_ is destroyed, so the mount is detached before its folder is
// removed. MNT_DETACH works even while files there are open.
SmallDisk::~SmallDisk() {
  if (mounted_) umount2(folder_.Path().c_str(), MNT_DETACH);
}

Ext4Disk::Ext4Disk(int megabytes) {
  const std::string image = image_.Path() + "/disk.img";
  std::ofstream(image).close();
  // Growing the empty file leaves it sparse: 8 megabytes give 8388608 bytes of size without
  // writing them.
  std::filesystem::resize_file(image, uintmax_t(megabytes) << 20);
  mounted_ = std::system(("mkfs.ext4 -q -F -b 4096 -O ^has_journal " + image + " >/dev/null 2>&1").c_str()) == 0 &&
             std::system(("mount -o loop " + image + " " + Path() + " >/dev/null 2>&1").c_str()) == 0;
}

Ext4Disk::~Ext4Disk() {
  if (mounted_) umount2(Path().c_str(), MNT_DETACH);
}

// Takes the sizes from a 44-byte header; a shorter file sets only fileBytes.
WavSizes ReadWavSizes(const std::string& path) {
  std::string bytes = ReadFile(path);
  WavSizes sizes;
  sizes.fileBytes = bytes.size();
  auto word = [&](size_t at) {
    uint32_t v = 0;
    // Little-endian, so the last byte goes in first: A0 0F 00 00 gives 0x0FA0, 4000.
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  if (bytes.size() >= 44) {
    sizes.riffBytes = word(4);
    sizes.dataBytes = word(40);
  }
  return sizes;
}

}  // namespace frontend_test
