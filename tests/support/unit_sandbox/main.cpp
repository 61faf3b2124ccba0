// Runs a program with the confinement that a systemd unit's [Service] settings give it, for the tests
// that start the service as systemd would where systemd does not run:
//   zarvo_unit_sandbox UNIT [--also-allow=CALL,...] -- PROGRAM ARGUMENTS...
// A setting it does not know fails the start, so that the unit cannot gain one the tests do not apply.
#include "mount_settings.h"
#include "syscall_filters.h"
#include "unit_settings.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarvo::test::sandbox {
namespace {

// What this program applies, and what it leaves out because the test harness stands in for it.
const std::set<std::string> kApplied{
    "CapabilityBoundingSet",   "NoNewPrivileges",         "ProtectSystem",        "ProtectKernelTunables",
    "ProtectKernelModules",    "ProtectKernelLogs",       "ProtectControlGroups", "ProtectClock",
    "ProtectHostname",         "PrivateDevices",          "PrivateMounts",        "BindPaths",
    "RestrictAddressFamilies", "RestrictNamespaces",      "RestrictRealtime",     "RestrictSUIDSGID",
    "LockPersonality",         "SystemCallArchitectures", "SystemCallFilter",     "SystemCallErrorNumber"};
const std::set<std::string> kLeftToTheHarness{
    // The test names the program, its environment, and starts and stops it itself.
    "ExecStart", "Environment", "Restart", "RestartSec", "KillMode", "TimeoutStopSec",
    // The control group's device list: the private /dev holds nothing else anyway.
    "DeviceAllow"};

const char *const kCapabilityNames[] = {"CAP_CHOWN",
                                        "CAP_DAC_OVERRIDE",
                                        "CAP_DAC_READ_SEARCH",
                                        "CAP_FOWNER",
                                        "CAP_FSETID",
                                        "CAP_KILL",
                                        "CAP_SETGID",
                                        "CAP_SETUID",
                                        "CAP_SETPCAP",
                                        "CAP_LINUX_IMMUTABLE",
                                        "CAP_NET_BIND_SERVICE",
                                        "CAP_NET_BROADCAST",
                                        "CAP_NET_ADMIN",
                                        "CAP_NET_RAW",
                                        "CAP_IPC_LOCK",
                                        "CAP_IPC_OWNER",
                                        "CAP_SYS_MODULE",
                                        "CAP_SYS_RAWIO",
                                        "CAP_SYS_CHROOT",
                                        "CAP_SYS_PTRACE",
                                        "CAP_SYS_PACCT",
                                        "CAP_SYS_ADMIN",
                                        "CAP_SYS_BOOT",
                                        "CAP_SYS_NICE",
                                        "CAP_SYS_RESOURCE",
                                        "CAP_SYS_TIME",
                                        "CAP_SYS_TTY_CONFIG",
                                        "CAP_MKNOD",
                                        "CAP_LEASE",
                                        "CAP_AUDIT_WRITE",
                                        "CAP_AUDIT_CONTROL",
                                        "CAP_SETFCAP",
                                        "CAP_MAC_OVERRIDE",
                                        "CAP_MAC_ADMIN",
                                        "CAP_SYSLOG",
                                        "CAP_WAKE_ALARM",
                                        "CAP_BLOCK_SUSPEND",
                                        "CAP_AUDIT_READ",
                                        "CAP_PERFMON",
                                        "CAP_BPF",
                                        "CAP_CHECKPOINT_RESTORE"};

void checkKnown(const UnitSettings &settings)
{
    for (const std::string &key : settings.keys()) {
        if (kApplied.count(key) == 0 && kLeftToTheHarness.count(key) == 0)
            throw std::runtime_error("the unit's " + key + "= is not emulated: add it to zarvo_unit_sandbox");
    }
}

int lastCapability()
{
    std::ifstream file("/proc/sys/kernel/cap_last_cap");
    int last = -1;
    file >> last;
    if (last < 0)
        throw std::runtime_error("cannot read /proc/sys/kernel/cap_last_cap");
    return last;
}

// Only the unit's capabilities stay in the bounding set; the program then starts with those alone.
void limitCapabilities(const UnitSettings &settings)
{
    if (!settings.has("CapabilityBoundingSet"))
        return;
    std::set<int> kept;
    for (const std::string &name : settings.words("CapabilityBoundingSet")) {
        const auto found = std::find(std::begin(kCapabilityNames), std::end(kCapabilityNames), name);
        if (name[0] == '~' || found == std::end(kCapabilityNames))
            throw std::runtime_error("CapabilityBoundingSet=" + name + " is not emulated");
        kept.insert(int(found - std::begin(kCapabilityNames)));
    }
    for (int capability = 0; capability <= lastCapability(); ++capability) {
        if (kept.count(capability) == 0 && prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EINVAL)
            throw std::runtime_error(std::string("cannot drop capability ") + std::to_string(capability) + ": " +
                                     std::strerror(errno));
    }
}

struct Arguments {
    std::string unit;
    std::vector<std::string> alsoAllowed;
    std::vector<char *> program;
};

Arguments readArguments(int count, char **values)
{
    Arguments arguments;
    int index = 1;
    for (; index < count && std::strcmp(values[index], "--") != 0; ++index) {
        const std::string argument = values[index];
        const std::string allow = "--also-allow=";
        if (argument.rfind(allow, 0) == 0) {
            std::string list = argument.substr(allow.size());
            std::replace(list.begin(), list.end(), ',', ' ');
            for (std::string &call : splitWords(list))
                arguments.alsoAllowed.push_back(std::move(call));
        } else {
            arguments.unit = argument;
        }
    }
    for (++index; index < count; ++index)
        arguments.program.push_back(values[index]);
    if (arguments.unit.empty() || arguments.program.empty())
        throw std::runtime_error("usage: zarvo_unit_sandbox UNIT [--also-allow=CALL,...] -- PROGRAM ARGUMENTS...");
    arguments.program.push_back(nullptr);
    return arguments;
}

}  // namespace
}  // namespace zarvo::test::sandbox

int main(int count, char **values)
{
    using namespace zarvo::test::sandbox;
    try {
        const Arguments arguments = readArguments(count, values);
        const UnitSettings settings = UnitSettings::read(arguments.unit);
        checkKnown(settings);
        // In systemd's order: namespaces, capabilities, no-new-privileges, then the filters last.
        applyMountSettings(settings);
        limitCapabilities(settings);
        if (settings.yes("NoNewPrivileges") && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
            throw std::runtime_error(std::string("cannot set no-new-privileges: ") + std::strerror(errno));
        loadSyscallFilters(settings, arguments.alsoAllowed);
        execvp(arguments.program[0], arguments.program.data());
        throw std::runtime_error(std::string("cannot run ") + arguments.program[0] + ": " + std::strerror(errno));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "zarvo_unit_sandbox: %s\n", error.what());
        return 127;
    }
}
