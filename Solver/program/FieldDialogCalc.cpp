#include "Solver/program/FieldDialogCalc.h"

#include "Solver/core/FieldAtPoint.h"
#include "platform/text/Numbers.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

namespace kv::solver {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

/// The first number of a text: its first token (up to a blank or comma) must be a number in
/// decimal or exponent notation (E or D).
std::optional<double> firstNumber(std::string_view text)
{
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]) && text[end] != ',')
        ++end;
    std::string t(text.substr(0, end));
    if (t.empty())
        return std::nullopt;
    for (char& c : t)
        if (c == 'd' || c == 'D')
            c = 'e';
    bool negative = false;
    std::size_t start = 0;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        start = 1;
    }
    if (start >= t.size() || t[start] == '+' || t[start] == '-')
        return std::nullopt;
    double v = 0.0;
    const auto [p, ec] = std::from_chars(t.data() + start, t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace

FieldDialogResult FieldDialogCalc(const ComModul& model, std::string_view x, std::string_view y,
                                  std::string_view z)
{
    FieldDialogResult r;
    const std::string_view edits[3] = {x, y, z};
    double value[3] = {};
    for (int k = 0; k < 3; ++k) {
        r.point[k] = std::string(trimmed(edits[k]));
        const std::optional<double> v = firstNumber(edits[k]);
        if (!v) {
            if (r.invalidEdit < 0)
                r.invalidEdit = k;
            continue;
        }
        value[k] = *v;
    }
    if (r.invalidEdit >= 0)
        return r;
    const Vec3 f = FieldAtPoint(model, {value[0], value[1], value[2]});
    r.field = {kv::text::formatFree(f.x * kInvMu0), kv::text::formatFree(f.y * kInvMu0),
               kv::text::formatFree(f.z * kInvMu0)};
    r.calculated = true;
    return r;
}

std::optional<std::string> FieldConsoleLine(const FieldDialogCalcFn& calc, std::string_view line, bool& computed)
{
    static const char* const kNames[3] = {"X", "Y", "Z"};
    computed = false;
    std::vector<std::string> parts;
    std::string cur;
    for (char c : line) {
        if (isBlank(c) || c == ',' || c == '\r' || c == '\n') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    if (parts.empty())
        return std::nullopt;
    parts.resize(3);
    const FieldDialogAnswer a = calc({parts[0], parts[1], parts[2]});
    if (a.invalidEdit >= 0 || a.field[0].empty()) {
        const int bad = a.invalidEdit >= 0 ? a.invalidEdit : 0;
        return std::string(kNames[bad]) + " is not a number: \"" + a.entries[static_cast<std::size_t>(bad)] + "\"";
    }
    computed = true;
    return a.field[0] + ' ' + a.field[1] + ' ' + a.field[2];
}

int RunFieldConsole(const FieldDialogCalcFn& calc, std::istream& in, std::ostream& out, std::ostream* prompt)
{
    int computed = 0;
    std::string line;
    while (true) {
        if (prompt)
            *prompt << kFieldConsolePrompt << std::flush;
        if (!std::getline(in, line))
            break;
        bool done = false;
        if (const auto answer = FieldConsoleLine(calc, line, done)) {
            out << *answer << '\n' << std::flush;
            computed += done ? 1 : 0;
        }
    }
    if (prompt)
        *prompt << '\n' << std::flush;
    return computed;
}

int RunFieldConsole(const ComModul& model, std::istream& in, std::ostream& out)
{
    const FieldDialogCalcFn calc = [&model](const std::array<std::string, 3>& e) {
        const FieldDialogResult r = FieldDialogCalc(model, e[0], e[1], e[2]);
        return FieldDialogAnswer{r.point, r.field, r.invalidEdit};
    };
    return RunFieldConsole(calc, in, out);
}

} // namespace kv::solver
