#pragma once

// Child processes for tests that need another user, another PID or mount namespace, a
// file-size limit or a kill at a random moment.
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorella::testing {

struct User {
  uid_t uid;
  gid_t gid;
};

// A user that the system treats as no one special: this process's own when it is not root;
// as root, the user vorella-robust, made on first use (by another test process, perhaps).
inline std::optional<User> normal_user() {
  if (::geteuid() != 0) return User{::geteuid(), ::getegid()};
  // Tried until made or found: another test process may hold the user database's lock. The
  // limit only keeps a broken useradd from hanging the test.
  for (int attempt = 0; attempt < 600; ++attempt) {
    if (const passwd* entry = ::getpwnam("vorella-robust"))
      return User{entry->pw_uid, entry->pw_gid};
    if (std::system("useradd --system --no-create-home --shell /usr/sbin/nologin vorella-robust "
                    ">/dev/null 2>&1") != 0)
      ::usleep(100'000);
  }
  return std::nullopt;
}

// How far the process has read into the file at the absolute path, or nothing while it has it
// not open.
inline std::optional<int64_t> read_offset(pid_t pid, const std::filesystem::path& path) {
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                       entry.path().filename().string());
    std::string field;
    int64_t value = 0;
    while (info >> field >> value)
      if (field == "pos:") return value;
  }
  return std::nullopt;
}

// In a child process: from now on that user, with no extra groups.
inline bool become(const User& user) {
  if (::geteuid() != 0) return ::geteuid() == user.uid;
  return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0;
}

// Starts the body in a child process that never returns from it. The body returns the child's
// exit code; an escaping exception gives 99.
template <class Body>
pid_t start_child(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  return child;
}

// Runs the body in a child process and returns its exit code, or 128 + n for a child that a
// signal ended.
template <class Body>
int in_child(Body&& body) {
  const pid_t child = start_child(std::forward<Body>(body));
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a new mount namespace: what is mounted on /proc from now on stays in it. Where / is no
// mount point (a chroot), /proc's own mount is made private instead.
inline bool keep_proc_mounts_here() {
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ||
         ::mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// In a child process: this process and its children in a PID namespace of their own, with a
// /proc of that namespace. Returns in the namespace's first process (after a fork); the
// process that called it waits there and leaves with that process's status. Root only.
inline bool enter_pid_namespace() {
  if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0 || !keep_proc_mounts_here()) return false;
  const pid_t first = ::fork();
  if (first != 0) {
    int status = 0;
    ::waitpid(first, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
}

// In a child process: no /proc from now on, as in a bare container. Root only.
inline bool hide_proc() {
  return ::unshare(CLONE_NEWNS) == 0 && keep_proc_mounts_here() &&
         ::mount("none", "/proc", "tmpfs", MS_RDONLY, "size=4k") == 0;
}

// Why this place cannot give a test its own PID namespace and /proc, or hide /proc (not root;
// a container that refuses namespaces or mounts), tried in a child; nothing when it can.
inline std::optional<std::string> namespaces_refused() {
  if (::geteuid() != 0) return "needs root (PID and mount namespaces)";
  const pid_t child = ::fork();
  if (child == 0) {
    if (!enter_pid_namespace()) ::_exit(errno);
    ::_exit(hide_proc() ? 0 : errno);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  return std::string(
             "this place refuses PID and mount namespaces to root (a container or "
             "chroot?): ") +
         (WIFEXITED(status) ? std::strerror(WEXITSTATUS(status)) : "the probe was killed");
}

// What restrict_file_calls takes away from a child process.
struct FileCallLimits {
  bool no_unnamed_files = false;       // as on a file system without them
  bool no_link_by_descriptor = false;  // as on a kernel that allows it only to privileged ones
  bool disk_full = false;              // every write fails with ENOSPC
  bool no_truncate = false;            // every ftruncate fails with EIO
};

inline bool restrict_file_calls(const FileCallLimits& limits) {
#if defined(__x86_64__)
  constexpr unsigned tmpfile_flag = 020000000;  // __O_TMPFILE
  constexpr unsigned empty_path_flag = 0x1000;  // AT_EMPTY_PATH
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  // Call `number` fails with `error`, when `flag` is set in its argument `argument`.
  auto refuse = [&](unsigned number, unsigned error, unsigned argument = 0, unsigned flag = 0) {
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    const auto skip = static_cast<unsigned char>(flag != 0 ? 3 : 1);
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, skip));
    if (flag != 0) {
      program.push_back(
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                   static_cast<unsigned>(offsetof(seccomp_data, args)) + 8 * argument));
      program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, flag, 0, 1));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error));
  };
  if (limits.no_unnamed_files) refuse(SYS_openat, EOPNOTSUPP, 2, tmpfile_flag);
  if (limits.no_link_by_descriptor) refuse(SYS_linkat, ENOENT, 4, empty_path_flag);
  if (limits.disk_full) {
    refuse(SYS_write, ENOSPC);
    refuse(SYS_pwrite64, ENOSPC);
    refuse(SYS_writev, ENOSPC);
  }
  if (limits.no_truncate) refuse(SYS_ftruncate, EIO);
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#else
  (void)limits;
  return false;
#endif
}

}  // namespace vorella::testing
