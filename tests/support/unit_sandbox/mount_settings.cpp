#include "mount_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zarvo::test::sandbox {

namespace {

void require(bool done, const std::string &what)
{
    if (!done)
        throw std::runtime_error(what + ": " + std::strerror(errno));
}

bool exists(const std::string &path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void bind(const std::string &source, const std::string &target)
{
    require(mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0,
            "cannot bind " + source + " on " + target);
}

// Read-only with everything mounted below it.
void makeReadOnly(const std::string &path)
{
    if (!exists(path))
        return;
    bind(path, path);
    mount_attr attributes{};
    attributes.attr_set = MOUNT_ATTR_RDONLY;
    require(mount_setattr(AT_FDCWD, path.c_str(), AT_RECURSIVE, &attributes, sizeof attributes) == 0,
            "cannot make " + path + " read-only");
}

// Empty, and closed to all but root's overriding capabilities: systemd's "inaccessible" nodes.
class InaccessibleNodes {
public:
    InaccessibleNodes()
    {
        char pattern[] = "/tmp/zarvo-inaccessible-XXXXXX";
        require(mkdtemp(pattern) != nullptr, "cannot make a folder for inaccessible nodes");
        m_folder = pattern;
        require(mkdir((m_folder + "/dir").c_str(), 0) == 0, "cannot make an inaccessible folder");
        const int file = open((m_folder + "/reg").c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0);
        require(file >= 0, "cannot make an inaccessible file");
        close(file);
    }
    ~InaccessibleNodes()
    {
        unlink((m_folder + "/reg").c_str());
        rmdir((m_folder + "/dir").c_str());
        rmdir(m_folder.c_str());
    }
    InaccessibleNodes(const InaccessibleNodes &) = delete;
    InaccessibleNodes &operator=(const InaccessibleNodes &) = delete;

    void cover(const std::string &path) const
    {
        if (exists(path))
            bind(m_folder + (isDirectory(path) ? "/dir" : "/reg"), path);
    }

private:
    std::string m_folder;
};

// A tmpfs /dev with the pseudo devices of the machine's own, and `extra` folders bound from it.
void privateDevices(const std::vector<std::string> &extra)
{
    char pattern[] = "/tmp/zarvo-dev-XXXXXX";
    require(mkdtemp(pattern) != nullptr, "cannot make a folder for /dev");
    const std::string dev = pattern;
    require(mount("tmpfs", dev.c_str(), "tmpfs", MS_NOSUID | MS_STRICTATIME, "mode=0755") == 0,
            "cannot mount a tmpfs for /dev");
    for (const char *node : {"null", "zero", "full", "random", "urandom", "tty"}) {
        const std::string target = dev + "/" + node;
        const int file = open(target.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        require(file >= 0, "cannot make " + target);
        close(file);
        bind(std::string("/dev/") + node, target);
    }
    for (const char *folder : {"pts", "shm", "mqueue", "hugepages"}) {
        if (!isDirectory(std::string("/dev/") + folder))
            continue;
        require(mkdir((dev + "/" + folder).c_str(), 0755) == 0, std::string("cannot make /dev/") + folder);
        bind(std::string("/dev/") + folder, dev + "/" + folder);
    }
    const std::pair<const char *, const char *> links[] = {{"ptmx", "pts/ptmx"},          {"fd", "/proc/self/fd"},
                                                           {"stdin", "/proc/self/fd/0"},  {"stdout", "/proc/self/fd/1"},
                                                           {"stderr", "/proc/self/fd/2"}, {"core", "/proc/kcore"}};
    for (const auto &[name, target] : links) {
        if (target[0] == '/' && !exists(target))
            continue;
        require(symlink(target, (dev + "/" + name).c_str()) == 0, std::string("cannot link /dev/") + name);
    }
    for (std::string path : extra) {
        const bool optional = path.front() == '-';
        if (optional)
            path.erase(0, 1);
        if (optional && !exists(path))
            continue;
        require(path.rfind("/dev/", 0) == 0 && isDirectory(path), "only folders of /dev can be bound: " + path);
        const std::string target = dev + path.substr(4);
        require(mkdir(target.c_str(), 0755) == 0, "cannot make " + target);
        bind(path, target);
    }
    require(mount(dev.c_str(), "/dev", nullptr, MS_MOVE, nullptr) == 0, "cannot put the new /dev in place");
    rmdir(dev.c_str());
}

}  // namespace

void applyMountSettings(const UnitSettings &settings)
{
    const char *const namespaced[] = {"ProtectSystem",     "ProtectKernelTunables", "ProtectKernelModules",
                                      "ProtectKernelLogs", "ProtectControlGroups",  "PrivateDevices",
                                      "ProtectHostname",   "PrivateMounts",         "BindPaths"};
    if (std::none_of(std::begin(namespaced), std::end(namespaced), [&](const char *key) { return settings.has(key); }))
        return;
    const bool hostname = settings.yes("ProtectHostname");
    require(unshare(CLONE_NEWNS | (hostname ? CLONE_NEWUTS : 0)) == 0, "cannot make the namespaces");
    require(mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) == 0, "cannot make / a slave");

    if (settings.yes("PrivateDevices"))
        privateDevices(settings.words("BindPaths"));
    else if (settings.has("BindPaths"))
        throw std::runtime_error("BindPaths= without PrivateDevices= is not emulated");

    const std::vector<std::string> protectSystem = settings.words("ProtectSystem");
    const std::string level = protectSystem.empty() ? "no" : protectSystem.back();
    if (level == "yes" || level == "full") {
        for (const char *path : {"/usr", "/boot", "/efi"})
            makeReadOnly(path);
        if (level == "full")
            makeReadOnly("/etc");
    } else if (level != "no") {
        throw std::runtime_error("ProtectSystem=" + level + " is not emulated");
    }

    const InaccessibleNodes inaccessible;
    if (settings.yes("ProtectKernelTunables")) {
        for (const char *path :
             {"/proc/acpi", "/proc/apm", "/proc/asound", "/proc/bus", "/proc/fs", "/proc/irq", "/proc/latency_stats",
              "/proc/mtrr", "/proc/scsi", "/proc/sys", "/proc/sysrq-trigger", "/proc/timer_list", "/sys"})
            makeReadOnly(path);
        for (const char *path :
             {"/proc/kallsyms", "/proc/kcore", "/sys/fs/bpf", "/sys/kernel/debug", "/sys/kernel/tracing"})
            inaccessible.cover(path);
    }
    if (settings.yes("ProtectControlGroups"))
        makeReadOnly("/sys/fs/cgroup");
    if (settings.yes("ProtectKernelModules")) {
        for (const char *path : {"/usr/lib/modules", "/lib/modules"})
            inaccessible.cover(path);
    }
    if (settings.yes("ProtectKernelLogs")) {
        for (const char *path : {"/proc/kmsg", "/dev/kmsg"})
            inaccessible.cover(path);
    }
}

}  // namespace zarvo::test::sandbox
