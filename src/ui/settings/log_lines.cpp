#include "log_lines.h"

#include "core/json.h"

namespace zarvo {

namespace {

// A member holding JSON text (an object or an array) becomes that value.
void unwrapNestedJson(Json &frame)
{
    for (auto &member : frame.items()) {
        Json &value = member.value();
        if (!value.is_string())
            continue;
        const std::string &text = value.get_ref<const std::string &>();
        if (text.empty() || (text.front() != '{' && text.front() != '['))
            continue;
        Json nested = parseJsonOrDiscard(text);
        if (!nested.is_discarded())
            value = std::move(nested);
    }
}

}  // namespace

QString readableLogLine(const QString &line)
{
    // The frame runs from the first brace to the last: some lines close with a marker after it.
    const qsizetype start = line.indexOf(QLatin1Char('{'));
    const qsizetype end = line.lastIndexOf(QLatin1Char('}'));
    if (start < 0 || end < start || line.size() > kLongestReadableLine)
        return line;
    Json frame = parseJsonOrDiscard(line.mid(start, end - start + 1).toStdString());
    if (frame.is_discarded() || !frame.is_object())
        return line;
    unwrapNestedJson(frame);
    return line.left(start) + dumpCompact(frame) + line.mid(end + 1);
}

}  // namespace zarvo
