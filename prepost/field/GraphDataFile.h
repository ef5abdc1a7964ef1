#pragma once
// The graph-data text file: the graph's texts, its line and direction, then one row per
// point, in fixed columns (UTF-8, each line ended by CR LF). No program reads it back.
#include "prepost/field/GraphWindowSeam.h"
#include "prepost/model/ModelStore.h"

#include <filesystem>
#include <string>

namespace kv::prepost {

/// What a data file repeats besides GraphData: the three texts as the window shows them
/// (placeholders replaced), the line and direction as typed, and the quantity.
struct GraphDataFileTexts {
    std::string title, caption, comment;
};

/// N(v): " 0.00000E+00;-0.00000E+00", 12 characters for exponents of two digits: a blank or
/// "-", one digit, five decimals, "E", the exponent's sign and at least two digits.
std::string graphDataNumber(double v);

/// P(i): the decimal digits of i without leading zeros; 0 gives an empty text.
std::string graphPointNumber(long long i);

/// The whole file: heading, texts, start, end and unit direction (read from the typed
/// boxes by the leading-number rule), the column headings by GraphAxisMode and
/// GraphComponent, then the rows of GraphData.
std::string graphDataFileText(const GraphSettings& g, const GraphLineInputs& inputs, const GraphDataFileTexts& texts);

/// Writes `content` as the file `path`, replacing it in one step: a failure leaves an
/// existing file as it was and no partial file behind. False on failure.
bool writeGraphFile(const std::filesystem::path& path, const std::string& content);

} // namespace kv::prepost
