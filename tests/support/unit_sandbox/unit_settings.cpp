#include "unit_settings.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zarvo::test::sandbox {

namespace {

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<std::string> splitWords(const std::string &text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

UnitSettings UnitSettings::read(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the unit file " + path);
    UnitSettings settings;
    bool inService = false;
    for (std::string line; std::getline(file, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            inService = line == "[Service]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inService || equals == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        std::vector<std::string> &lines = settings.m_lines[key];
        if (value.empty())
            lines.clear();
        else
            lines.push_back(value);
    }
    return settings;
}

bool UnitSettings::yes(const std::string &key) const
{
    const std::vector<std::string> &values = lines(key);
    if (values.empty())
        return false;
    const std::string &last = values.back();
    return last == "yes" || last == "true" || last == "on" || last == "1";
}

const std::vector<std::string> &UnitSettings::lines(const std::string &key) const
{
    static const std::vector<std::string> none;
    const auto found = m_lines.find(key);
    return found == m_lines.end() ? none : found->second;
}

std::vector<std::string> UnitSettings::words(const std::string &key) const
{
    std::vector<std::string> all;
    for (const std::string &line : lines(key)) {
        for (std::string &word : splitWords(line))
            all.push_back(std::move(word));
    }
    return all;
}

std::vector<std::string> UnitSettings::keys() const
{
    std::vector<std::string> keys;
    for (const auto &[key, lines] : m_lines)
        keys.push_back(key);
    return keys;
}

}  // namespace zarvo::test::sandbox
