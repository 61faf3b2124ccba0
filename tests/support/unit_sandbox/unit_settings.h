#pragma once

#include <map>
#include <string>
#include <vector>

namespace zarvo::test::sandbox {

// The [Service] section of a systemd unit file: each key with the values of its lines in order. As
// systemd reads it, an empty assignment ("Key=") drops the lines before it.
class UnitSettings {
public:
    // Throws std::runtime_error when the file cannot be read.
    static UnitSettings read(const std::string &path);

    bool has(const std::string &key) const { return m_lines.count(key) > 0; }
    bool yes(const std::string &key) const;
    // The lines of a key, in order (none when it is missing).
    const std::vector<std::string> &lines(const std::string &key) const;
    // The white-space separated words of every line of a key.
    std::vector<std::string> words(const std::string &key) const;
    std::vector<std::string> keys() const;

private:
    std::map<std::string, std::vector<std::string>> m_lines;
};

std::vector<std::string> splitWords(const std::string &text);

}  // namespace zarvo::test::sandbox
