#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness.h"

namespace harness {

namespace {

// The bytes that a handler file's magic or mask line spells in hex.
std::string from_hex(const std::string &hex)
{
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

// The handler as the kernel shows it: "enabled" or "disabled" on the first
// line, then "interpreter PATH", "flags: F", "offset N", "magic HEX" and, when
// some bits do not count, "mask HEX". A handler that matches by file name
// extension has no magic, and takes none of the programs.
struct Handler {
    bool enabled = false;
    std::string interpreter;
    std::size_t offset = 0;
    std::string magic;
    std::string mask;
};

Handler read_handler(const std::filesystem::path &path)
{
    Handler handler;
    std::ifstream file(path);
    std::string line;
    handler.enabled = std::getline(file, line) && line == "enabled";
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string key, value;
        fields >> key >> value;
        if (key == "interpreter")
            handler.interpreter = value;
        else if (key == "offset")
            handler.offset = static_cast<std::size_t>(std::stoul(value));
        else if (key == "magic")
            handler.magic = from_hex(value);
        else if (key == "mask")
            handler.mask = from_hex(value);
    }
    if (handler.mask.empty())
        handler.mask.assign(handler.magic.size(), '\xff');
    return handler;
}

// Whether the program's bytes from the handler's offset on agree with its magic
// in every bit of its mask, which is the kernel's own test.
bool takes(const Handler &handler, const std::string &program)
{
    if (!handler.enabled || handler.magic.empty() || handler.mask.size() != handler.magic.size())
        return false;
    std::ifstream file(program, std::ios::binary);
    std::string head(handler.magic.size(), '\0');
    if (!file.seekg(static_cast<std::streamoff>(handler.offset)) ||
        !file.read(head.data(), static_cast<std::streamsize>(head.size())))
        return false;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (((head[i] ^ handler.magic[i]) & handler.mask[i]) != 0)
            return false;
    return true;
}

bool same_file(const std::string &one, const std::string &other)
{
    struct stat a {};
    struct stat b {};
    return stat(one.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::string binfmt_handler_for(const std::string &folder, const std::string &program)
{
    // binfmt_misc as a whole can be switched off, and then no handler counts.
    std::ifstream status(folder + "/status");
    std::string state;
    if (status && std::getline(status, state) && state != "enabled")
        return "";
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (name == "status" || name == "register" || !entry.is_regular_file(error))
            continue;
        Handler handler = read_handler(entry.path());
        if (takes(handler, program))
            return "the enabled binfmt_misc handler " + entry.path().string() + " matches the first bytes of " +
                   program + " and hands it to " + handler.interpreter;
    }
    return "";
}

std::string executable_run_for(const std::string &program)
{
    // Written to by the child only when execve fails; closed by a successful one.
    int exec_failed[2];
    int out[2];
    if (pipe2(exec_failed, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2: ") + strerror(errno));
    fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string dots(4096, '.');
    while (write(out[1], dots.data(), dots.size()) > 0) {
    }
    fcntl(out[1], F_SETFL, 0);
    int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const char *argv[] = {program.c_str(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(nothing, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        execv(argv[0], const_cast<char *const *>(argv));
        int why = errno;
        (void)!write(exec_failed[1], &why, sizeof why);
        _exit(127);
    }
    close(exec_failed[1]);
    close(out[1]);
    close(nothing);
    std::string run;
    int why = 0;
    ssize_t got;
    while ((got = read(exec_failed[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    // Started, the program is held at its first write, to a full pipe, until it
    // is killed; one that ended at once has no executable left to show.
    if (pid > 0 && got == 0) {
        std::string link = "/proc/" + std::to_string(pid) + "/exe";
        std::error_code error;
        std::filesystem::path target = std::filesystem::read_symlink(link, error);
        if (!error && !same_file(link, program))
            run = target.string();
        else if (!error)
            run = program;
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(exec_failed[0]);
    close(out[0]);
    return run;
}

std::string emulation_evidence(const std::string &program)
{
    std::string handler = binfmt_handler_for("/proc/sys/fs/binfmt_misc", program);
    if (!handler.empty())
        return handler;
    // binfmt_misc may be out of sight (a chroot that was given /proc without
    // what is mounted inside it), but what the kernel runs is not.
    std::string run = executable_run_for(program);
    if (!run.empty() && run != program)
        return "the kernel runs " + program + " as " + run + " (its /proc/PID/exe), not as the program itself";
    return "";
}

} // namespace harness
