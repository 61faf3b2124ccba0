#include "command_fields.h"

#include <limits>
#include <stdexcept>

namespace zarvo::field {

namespace {

[[noreturn]] void refuse(const char *name, const char *expected)
{
    throw std::invalid_argument(std::string(name) + " is not " + expected);
}

const Json &present(const Json &data, const char *name, const char *expected)
{
    const Json &value = of(data, name);
    if (value.is_null())
        refuse(name, expected);
    return value;
}

}  // namespace

const Json &of(const Json &data, const char *name)
{
    static const Json absent;
    if (!data.is_object())
        throw std::invalid_argument(std::string("data is not an object, so it has no ") + name);
    const auto found = data.find(name);
    return found == data.end() ? absent : *found;
}

qint64 integer64(const Json &data, const char *name)
{
    const Json &value = present(data, name, "an integer");
    if (value.is_number_unsigned() && value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value.get<quint64>());
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    refuse(name, "an integer");
}

int integer(const Json &data, const char *name)
{
    const qint64 value = integer64(data, name);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        refuse(name, "an integer in range");
    return int(value);
}

double real(const Json &data, const char *name)
{
    const Json &value = present(data, name, "a real");
    if (!value.is_number_float())
        refuse(name, "a real");
    return value.get<double>();
}

double number(const Json &data, const char *name)
{
    const Json &value = present(data, name, "a number");
    if (!value.is_number())
        refuse(name, "a number");
    return value.get<double>();
}

bool boolean(const Json &data, const char *name)
{
    const Json &value = present(data, name, "a boolean");
    if (!value.is_boolean())
        refuse(name, "a boolean");
    return value.get<bool>();
}

QString text(const Json &data, const char *name)
{
    const Json &value = present(data, name, "a text");
    if (!value.is_string())
        refuse(name, "a text");
    return toQString(value);
}

}  // namespace zarvo::field
