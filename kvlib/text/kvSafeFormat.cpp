#include "kvlib/text/kvSafeFormat.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number of at most 3 digits; -1 when there is none, 1000 when longer.
int ReadNumber(const std::string& text, size_t& pos) {
    if (pos >= text.size() || !IsDigit(text[pos])) {
        return -1;
    }
    int value = 0;
    int digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        if (digits < 4) {
            value = value * 10 + (text[pos] - '0');
        }
        ++digits;
        ++pos;
    }
    return digits > 3 ? 1000 : value;
}

struct Spec {
    int position = -1; // 1-based, -1 when not positional
    std::string flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
    size_t end = 0; // index just past the conversion letter
};

// Parses the conversion that starts at format[start] == '%'; false when it is not well formed.
bool Parse(const std::string& format, size_t start, Spec& spec) {
    size_t pos = start + 1;
    // Positional argument: digits followed by '$'.
    size_t save = pos;
    int number = ReadNumber(format, pos);
    if (number >= 0 && pos < format.size() && format[pos] == '$') {
        if (number < 1) {
            return false;
        }
        spec.position = number;
        ++pos;
    } else {
        pos = save;
    }
    while (pos < format.size() && std::string("-+ #0").find(format[pos]) != std::string::npos) {
        if (spec.flags.size() < 5) {
            spec.flags += format[pos];
        }
        ++pos;
    }
    if (pos < format.size() && format[pos] == '*') {
        return false;
    }
    spec.width = ReadNumber(format, pos);
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        if (pos < format.size() && format[pos] == '*') {
            return false;
        }
        spec.precision = ReadNumber(format, pos);
        if (spec.precision < 0) {
            spec.precision = 0;
        }
    }
    if (spec.width > kvSafeFormat::MAX_WIDTH || spec.precision > kvSafeFormat::MAX_WIDTH) {
        return false;
    }
    // Length modifiers carry no meaning here: the argument's own type decides.
    while (pos < format.size() && std::string("hlLqjzt").find(format[pos]) != std::string::npos) {
        ++pos;
    }
    if (pos >= format.size()) {
        return false;
    }
    spec.conversion = format[pos];
    spec.end = pos + 1;
    return true;
}

// One conversion of a checked spec with an argument of the matching type; any length.
template <class T> std::string Print(const std::string& printfSpec, T value) {
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, printfSpec.c_str(), value);
    if (n < 0) {
        return {};
    }
    if (static_cast<size_t>(n) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(n));
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), printfSpec.c_str(), value);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Render(const Spec& spec, const kvFormatArg& arg) {
    // Keep only the flags the C library defines for this conversion.
    std::string flags;
    for (char flag : spec.flags) {
        bool alternate = std::string("xXoeEfFgG").find(spec.conversion) != std::string::npos;
        if ((flag == '#' && !alternate) || (flag == '0' && spec.conversion == 'c')) {
            continue;
        }
        flags += flag;
    }
    std::string printfSpec = "%" + flags;
    if (spec.width >= 0) {
        printfSpec += std::to_string(spec.width);
    }
    if (spec.precision >= 0) {
        printfSpec += "." + std::to_string(spec.precision);
    }
    switch (arg.GetKind()) {
    case kvFormatArg::INTEGER:
        if (spec.conversion == 'c') {
            printfSpec += 'c';
            return Print(printfSpec, static_cast<int>(arg.GetInteger()));
        }
        printfSpec += "ll";
        printfSpec += spec.conversion;
        return Print(printfSpec, arg.GetInteger());
    case kvFormatArg::REAL:
        printfSpec += spec.conversion;
        return Print(printfSpec, arg.GetReal());
    case kvFormatArg::TEXT: {
        // Texts may be longer than the buffer: pad or cut them here.
        std::string text = arg.GetText();
        if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) {
            text.resize(static_cast<size_t>(spec.precision));
        }
        if (spec.width > 0 && text.size() < static_cast<size_t>(spec.width)) {
            std::string pad(static_cast<size_t>(spec.width) - text.size(), ' ');
            text = spec.flags.find('-') != std::string::npos ? text + pad : pad + text;
        }
        return text;
    }
    }
    return {};
}

bool Matches(char conversion, kvFormatArg::Kind kind) {
    switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
        return kind == kvFormatArg::INTEGER;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return kind == kvFormatArg::REAL;
    case 's':
        return kind == kvFormatArg::TEXT;
    default:
        return false;
    }
}

} // namespace

std::string kvSafeFormat::Format(const std::string& format, std::initializer_list<kvFormatArg> args) {
    std::vector<const kvFormatArg*> list;
    for (const kvFormatArg& arg : args) {
        list.push_back(&arg);
    }
    std::string out;
    size_t next = 0; // next sequential argument
    size_t pos = 0;
    while (pos < format.size()) {
        size_t percent = format.find('%', pos);
        if (percent == std::string::npos) {
            out.append(format, pos, std::string::npos);
            break;
        }
        out.append(format, pos, percent - pos);
        if (percent + 1 < format.size() && format[percent + 1] == '%') {
            out += '%';
            pos = percent + 2;
            continue;
        }
        Spec spec;
        if (!Parse(format, percent, spec)) {
            out += '%';
            pos = percent + 1;
            continue;
        }
        // A sequential conversion takes the next argument only when it can use it, so one stray
        // conversion does not shift every later one.
        size_t index = spec.position > 0 ? static_cast<size_t>(spec.position - 1) : next;
        if (index < list.size() && Matches(spec.conversion, list[index]->GetKind())) {
            out += Render(spec, *list[index]);
            if (spec.position <= 0) {
                ++next;
            }
        } else {
            out.append(format, percent, spec.end - percent);
        }
        pos = spec.end;
    }
    return out;
}
