#pragma once
// Writing material data files (.kmf), for the shipped standard material file and for test
// fixtures. The system itself never writes them: a separate material editor makes them.
//
// Layout (little-endian, no markers): int32 count; count × (int16 kind, name of 20 CP932
// characters padded with blanks); count × (double reserved, int32 n, then one double when
// n = 0, else n pairs of doubles (H A/m, B T)).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::kmf {

/// μ0 in H/m, the value the solver uses.
inline constexpr double kMu0 = 1.2566370614359173e-06;

struct KmfMaterial {
    int kind = 1;          ///< MaterialKind 0 ... 10 (written as given, so fixtures may hold others)
    std::string name;      ///< UTF-8, at most 20 CP932 characters
    double value = 0.0;    ///< when points is empty: permeability μ (H/m), or the remanence (T) of kinds 7 and 8
    std::vector<std::pair<double, double>> points; ///< B-H curve: (H A/m, B T)
    double reserved = 0.0;
};

/// The bytes of a material file holding `materials` in order.
std::vector<std::uint8_t> encodeMaterialFile(std::span<const KmfMaterial> materials);
/// Writes the file in one piece (temporary file and rename); throws kv::io::IoError.
void writeMaterialFile(const std::filesystem::path& path, std::span<const KmfMaterial> materials);

/// Reads the text form of a material table. Blocks of lines:
///   material <NAME> kind <k>
///     mu_r <relative permeability>     (single value μr·μ0)
///     remanence <T>                    (single value, kinds 7 and 8)
///     <H> <B>                          (one curve point per line)
///   end
/// '#' starts a comment. Throws std::runtime_error naming the line of a mistake.
std::vector<KmfMaterial> parseMaterialTable(std::string_view text);

} // namespace kv::kmf
