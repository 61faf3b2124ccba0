#include "syscall_filters.h"

#include <seccomp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <sys/personality.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace zarvo::test::sandbox {

namespace {

using Groups = std::map<std::string, std::vector<std::string>>;
using Context = std::unique_ptr<void, decltype(&seccomp_release)>;

void require(int result, const std::string &what)
{
    if (result < 0)
        throw std::runtime_error(what + ": " + std::strerror(-result));
}

// Every group systemd-analyze knows, with its members (calls and nested groups).
Groups systemGroups()
{
    const std::unique_ptr<FILE, decltype(&pclose)> listing(
        popen("systemd-analyze syscall-filter --no-pager 2>/dev/null", "r"), pclose);
    if (!listing)
        throw std::runtime_error("cannot run systemd-analyze syscall-filter");
    Groups groups;
    std::string group;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, listing.get())) {
        const std::vector<std::string> words = splitWords(buffer);
        if (words.empty() || words[0][0] == '#')
            continue;
        if (buffer[0] == '@')
            group = words[0];
        else if (!group.empty())
            groups[group].push_back(words[0]);
    }
    if (groups.count("@system-service") == 0)
        throw std::runtime_error("systemd-analyze listed no @system-service group");
    return groups;
}

void expand(const Groups &groups, const std::string &name, std::set<std::string> &calls)
{
    if (name[0] != '@') {
        calls.insert(name);
        return;
    }
    const auto found = groups.find(name);
    if (found == groups.end())
        throw std::runtime_error("systemd knows no system call group " + name);
    for (const std::string &member : found->second)
        expand(groups, member, calls);
}

// The errno of SystemCallErrorNumber=, or none (the process is killed then, as systemd does).
int errorNumber(const UnitSettings &settings)
{
    const std::vector<std::string> words = settings.words("SystemCallErrorNumber");
    if (words.empty())
        return 0;
    static const std::map<std::string, int> known{{"EPERM", EPERM}, {"EACCES", EACCES}, {"ENOSYS", ENOSYS}};
    const auto found = known.find(words.back());
    if (found == known.end())
        throw std::runtime_error("SystemCallErrorNumber=" + words.back() + " is not emulated");
    return found->second;
}

Context newFilter(const UnitSettings &settings, uint32_t defaultAction)
{
    Context filter(seccomp_init(defaultAction), seccomp_release);
    if (!filter)
        throw std::runtime_error("cannot make a seccomp filter");
    // The caller still has CAP_SYS_ADMIN: no-new-privileges comes only from NoNewPrivileges=.
    require(seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_NNP, 0), "cannot leave no-new-privileges alone");
    const std::vector<std::string> architectures = settings.words("SystemCallArchitectures");
    if (architectures.empty()) {
        seccomp_arch_add(filter.get(), SCMP_ARCH_X86);
        seccomp_arch_add(filter.get(), SCMP_ARCH_X32);
    } else if (architectures != std::vector<std::string>{"native"}) {
        throw std::runtime_error("SystemCallArchitectures= other than native is not emulated");
    }
    return filter;
}

// A condition on argument `index` of a call (libseccomp's SCMP_A* macros are C compound literals).
scmp_arg_cmp argument(unsigned index, scmp_compare compare, scmp_datum_t a, scmp_datum_t b = 0)
{
    return {index, compare, a, b};
}

void add(const Context &filter, uint32_t action, const char *call, std::initializer_list<scmp_arg_cmp> conditions)
{
    require(seccomp_rule_add_array(filter.get(), action, seccomp_syscall_resolve_name(call),
                                   unsigned(conditions.size()), conditions.begin()),
            std::string("cannot add a rule for ") + call);
}

void load(const Context &filter, const char *what)
{
    require(seccomp_load(filter.get()), std::string("cannot load the filter of ") + what);
}

void loadCallFilter(const UnitSettings &settings, const std::vector<std::string> &alsoAllowed)
{
    if (!settings.has("SystemCallFilter"))
        return;
    const Groups groups = systemGroups();
    std::set<std::string> allowed;
    std::set<std::string> denied;
    for (const std::string &line : settings.lines("SystemCallFilter")) {
        const bool deny = line[0] == '~';
        for (const std::string &name : splitWords(deny ? line.substr(1) : line))
            expand(groups, name, deny ? denied : allowed);
    }
    if (allowed.empty())
        throw std::runtime_error("a SystemCallFilter= of denied calls only is not emulated");
    // What the Protect… settings take away, as systemd does.
    const std::pair<const char *, const char *> implied[] = {
        {"PrivateDevices", "@raw-io"},   {"ProtectKernelModules", "@module"}, {"ProtectClock", "@clock"},
        {"ProtectKernelLogs", "syslog"}, {"ProtectHostname", "sethostname"},  {"ProtectHostname", "setdomainname"}};
    for (const auto &[setting, calls] : implied) {
        if (settings.yes(setting))
            expand(groups, calls, denied);
    }
    for (const std::string &name : denied)
        allowed.erase(name);
    allowed.insert(alsoAllowed.begin(), alsoAllowed.end());

    const int error = errorNumber(settings);
    const Context filter = newFilter(settings, error ? SCMP_ACT_ERRNO(uint16_t(error)) : SCMP_ACT_KILL_PROCESS);
    for (const std::string &name : allowed) {
        // Calls of other architectures (mmap2, ...) and calls this libseccomp does not know are left out.
        if (seccomp_syscall_resolve_name(name.c_str()) >= 0)
            add(filter, SCMP_ACT_ALLOW, name.c_str(), {});
    }
    load(filter, "SystemCallFilter=");
}

void loadAddressFamilies(const UnitSettings &settings)
{
    const std::vector<std::string> words = settings.words("RestrictAddressFamilies");
    if (words.empty())
        return;
    static const std::map<std::string, int> known{
        {"AF_UNIX", AF_UNIX}, {"AF_INET", AF_INET}, {"AF_INET6", AF_INET6}, {"AF_NETLINK", AF_NETLINK}};
    std::set<int> allowed;
    for (const std::string &word : words) {
        const auto found = known.find(word);
        if (found == known.end())
            throw std::runtime_error("RestrictAddressFamilies=" + word + " is not emulated");
        allowed.insert(found->second);
    }
    const Context filter = newFilter(settings, SCMP_ACT_ALLOW);
    for (int family = 0; family < AF_MAX; ++family) {
        if (allowed.count(family) == 0)
            add(filter, SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket", {argument(0, SCMP_CMP_EQ, scmp_datum_t(family))});
    }
    add(filter, SCMP_ACT_ERRNO(EAFNOSUPPORT), "socket", {argument(0, SCMP_CMP_GE, AF_MAX)});
    load(filter, "RestrictAddressFamilies=");
}

void loadNamespaces(const UnitSettings &settings)
{
    const std::vector<std::string> words = settings.words("RestrictNamespaces");
    if (words.empty() || words == std::vector<std::string>{"no"})
        return;
    static const std::map<std::string, scmp_datum_t> flags{
        {"cgroup", CLONE_NEWCGROUP}, {"ipc", CLONE_NEWIPC},   {"net", CLONE_NEWNET}, {"mnt", CLONE_NEWNS},
        {"pid", CLONE_NEWPID},       {"user", CLONE_NEWUSER}, {"uts", CLONE_NEWUTS}};
    std::set<std::string> allowed;
    if (words != std::vector<std::string>{"yes"}) {
        for (const std::string &word : words) {
            if (flags.count(word) == 0)
                throw std::runtime_error("RestrictNamespaces=" + word + " is not emulated");
            allowed.insert(word);
        }
    }
    const Context filter = newFilter(settings, SCMP_ACT_ALLOW);
    for (const auto &[name, flag] : flags) {
        if (allowed.count(name))
            continue;
        add(filter, SCMP_ACT_ERRNO(EPERM), "unshare", {argument(0, SCMP_CMP_MASKED_EQ, flag, flag)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "clone", {argument(0, SCMP_CMP_MASKED_EQ, flag, flag)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "setns", {argument(1, SCMP_CMP_MASKED_EQ, flag, flag)});
    }
    if (allowed.size() < flags.size())
        add(filter, SCMP_ACT_ERRNO(EPERM), "setns", {argument(1, SCMP_CMP_EQ, 0)});
    // Its flags are behind a pointer: systemd refuses it so that the C library falls back to clone.
    add(filter, SCMP_ACT_ERRNO(ENOSYS), "clone3", {});
    load(filter, "RestrictNamespaces=");
}

void loadPersonality(const UnitSettings &settings)
{
    const Context filter = newFilter(settings, SCMP_ACT_ALLOW);
    const scmp_datum_t current = scmp_datum_t(personality(0xffffffff));
    add(filter, SCMP_ACT_ERRNO(EPERM), "personality", {argument(0, SCMP_CMP_NE, current)});
    load(filter, "LockPersonality=");
}

void loadRealtime(const UnitSettings &settings)
{
    const Context filter = newFilter(settings, SCMP_ACT_ALLOW);
    const scmp_datum_t policy = ~scmp_datum_t(SCHED_RESET_ON_FORK) & 0xffffffffU;
    for (const int realtime : {SCHED_FIFO, SCHED_RR, SCHED_DEADLINE})
        add(filter, SCMP_ACT_ERRNO(EPERM), "sched_setscheduler",
            {argument(1, SCMP_CMP_MASKED_EQ, policy, scmp_datum_t(realtime))});
    load(filter, "RestrictRealtime=");
}

void loadSuidSgid(const UnitSettings &settings)
{
    const Context filter = newFilter(settings, SCMP_ACT_ALLOW);
    for (const scmp_datum_t bit : {scmp_datum_t(S_ISUID), scmp_datum_t(S_ISGID)}) {
        add(filter, SCMP_ACT_ERRNO(EPERM), "chmod", {argument(1, SCMP_CMP_MASKED_EQ, bit, bit)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "fchmod", {argument(1, SCMP_CMP_MASKED_EQ, bit, bit)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "fchmodat", {argument(2, SCMP_CMP_MASKED_EQ, bit, bit)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "mkdir", {argument(1, SCMP_CMP_MASKED_EQ, bit, bit)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "mkdirat", {argument(2, SCMP_CMP_MASKED_EQ, bit, bit)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "creat", {argument(1, SCMP_CMP_MASKED_EQ, bit, bit)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "open",
            {argument(1, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT), argument(2, SCMP_CMP_MASKED_EQ, bit, bit)});
        add(filter, SCMP_ACT_ERRNO(EPERM), "openat",
            {argument(2, SCMP_CMP_MASKED_EQ, O_CREAT, O_CREAT), argument(3, SCMP_CMP_MASKED_EQ, bit, bit)});
    }
    load(filter, "RestrictSUIDSGID=");
}

}  // namespace

void loadSyscallFilters(const UnitSettings &settings, const std::vector<std::string> &alsoAllowed)
{
    loadAddressFamilies(settings);
    loadNamespaces(settings);
    if (settings.yes("LockPersonality"))
        loadPersonality(settings);
    if (settings.yes("RestrictRealtime"))
        loadRealtime(settings);
    if (settings.yes("RestrictSUIDSGID"))
        loadSuidSgid(settings);
    // Last, as systemd does: it may refuse the seccomp call that loads the others.
    loadCallFilter(settings, alsoAllowed);
}

}  // namespace zarvo::test::sandbox
