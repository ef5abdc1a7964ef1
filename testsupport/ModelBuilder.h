#pragma once
// Builds model data files byte by byte for tests: every record kind, version-4 and
// version-3 layouts, and the faults a reader must survive (NUL bytes before a tag, unknown
// tags, wrong counts and item sizes, repeated or missing records, a missing "END ").
//
// A ModelBuilder is a plain struct: fill its fields or chain its helpers, then call bytes()
// or write(). Defaults give a valid version-4 file written by the pre/post-processor:
// HEAD, CNTL (everything off, linear calculation), and whatever nodes, elements and
// records were added. When elements exist and no material was added, MTRL names every
// material number the elements use ("MATERIAL<n>").
//
//   ModelBuilder b;
//   b.boxMesh({0, 0, 0}, {0.1, 0.1, 0.1}, 2, 2, 2)   // 8 hexahedra, 27 nodes, group 1
//    .material(1, "IRON")
//    .current(1, {0, 0, 1e6});
//   b.cntl.fluxDensityOn = 1;
//   b.write(path);
//
// Texts (material names, graph texts) are CP932 bytes, padded with blanks to their width
// in characters when written; use cp932("…") to write Japanese names from UTF-8.
#include "Solver/core/Vec3.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::solver::testing {

using Bytes = std::vector<std::uint8_t>;

/// The identification text every model file carries (50 bytes).
inline constexpr std::string_view kIdentText = "MAGNETIC FIELD ANALIZING PROGRAM KAVRO BY K.VANTOR";

/// UTF-8 to CP932 bytes (for names with Japanese characters).
std::string cp932(std::string_view utf8);

/// The HEAD record, every field raw so that tests can break any of them.
struct HeadFields {
    std::int32_t count = 11;
    std::int16_t itemSize = 0;
    std::string ident{kIdentText}; ///< written as exactly 50 bytes (cut or blank-padded)
    std::int16_t one = 1;
    std::int16_t creatorKind = 1;
    std::int16_t creatorVersion = 4;
    std::string creatorDate = "2003/04/05 09:07:03"; ///< written as exactly 19 bytes
    std::int16_t writerKind = 1;
    std::int16_t writerVersion = 4; ///< selects the layouts a reader expects
    std::string writerDate = "2003/04/05 09:07:03";
    std::int16_t resultsFlag = 0;
    double reserved1 = 0.0, reserved2 = 0.0;
};

/// One force block of CNTL. The counts are the list lengths unless overridden.
struct ForceBlock {
    std::int16_t wanted = 0;
    std::int16_t targetsAreMaterials = 0;
    std::vector<std::int16_t> targets;
    std::int16_t sourcesAreMaterials = 0;
    std::vector<std::int16_t> sources;
    std::int16_t reservedFlag = 0;
    std::array<double, 3> reservedValues{};
    std::optional<std::int16_t> targetCount; ///< written instead of targets.size()
    std::optional<std::int16_t> sourceCount;
};

struct CntlFields {
    std::int32_t count = 31;
    std::int16_t itemSize = 0;
    std::int16_t analysisMethod = 0;
    std::int16_t surfaceDivisionCount = 4;
    ForceBlock em;
    std::int16_t fluxDensityOn = 0;
    ForceBlock total;
    std::int16_t maxIterations = 50;
    double convergenceValue = -1.0;
    std::int16_t linearOn = 1;
    ForceBlock magnetic;
    std::int16_t skipMomentsOn = 0;
};

/// The display state of the version-4 GRPH record, block by block (the solver only copies it).
struct GraphState {
    std::array<std::int16_t, 2> flags{};           // B
    std::array<std::int32_t, 10> palette{};        // C
    std::array<std::int32_t, 12> colours{};        // D
    std::array<double, 27> scales{};               // E
    std::int16_t fShort = 0;                        // F
    std::array<double, 3> fDoubles{};
    std::int32_t gInt = 0;                          // G
    std::string newElementMaterial;                 // H, 20 characters
    std::array<std::int16_t, 2> iShortsA{};         // I
    double iDouble = 0.0;
    std::array<std::int16_t, 5> iShortsB{};
    std::vector<std::int32_t> selectedGroups;       // J
    std::vector<std::string> selectedMaterials;     // K, 20 characters each
    std::int16_t l1 = 0;                            // L
    std::array<double, 3> l2{};
    std::int16_t l5 = 0;
    std::array<double, 2> l6{};
    std::int16_t l8 = 0;
    std::array<double, 2> l9{};
    std::int16_t l11 = 0;
    std::int32_t l12 = 0;
    std::array<std::string, 3> graphTexts;          // M, 80 characters each
    std::array<std::int16_t, 4> nShorts{};          // N
    std::array<std::int32_t, 12> nColours{};
    std::array<std::int16_t, 10> nShorts2{};
    std::array<double, 6> nDoubles{};
};

/// The version-3 GRPH record (count 74): colours as numbers of the 16-colour palette.
struct GraphStateV3 {
    std::int32_t count = 74;
    std::int16_t itemSize = 0;
    std::array<std::int16_t, 2> flags{};
    std::array<std::int16_t, 6> paletteNumbers{};
    std::array<std::int16_t, 11> colourNumbers{};
    std::array<double, 27> scales{};
    std::int16_t fShort = 0;
    std::array<double, 3> fDoubles{};
    std::int16_t gShort = 0;
    std::int16_t dropped = 0;
    std::array<std::int16_t, 2> iShortsA{};
    double iDouble = 0.0;
    std::array<std::int16_t, 4> iShortsB{};
    std::int16_t l11 = 0;
    std::int16_t l12ColourNumber = 0;
    std::array<std::string, 3> graphTexts;
    std::array<std::int16_t, 4> nShorts{};
    std::array<std::int16_t, 12> nColourNumbers{};
    std::array<std::int16_t, 10> nShorts2{};
    std::array<double, 6> nDoubles{};
};

/// A GraphState with a distinct value in every field, double-byte names and two list entries.
GraphState sampleGraph();
/// A GraphStateV3 with distinct values and a double-byte graph text.
GraphStateV3 sampleGraphV3();
/// The standard 16-colour palette as 0x00BBGGRR integers.
std::int32_t paletteColour(int number);
/// The version-4 state a version-3 record stands for (the solver's conversion, worked out
/// field by field from the layout tables: fixed colours, blank name, empty lists, zeros, and
/// a new-element type outside 1 to 8 as 1).
GraphState convertedGraph(const GraphStateV3& old);

/// The GRPH record (tag included) in the version-4 layout, count 113 + n + m.
Bytes graphRecord(const GraphState& g);
/// The GRPH record in the version-3 layout.
Bytes graphRecordV3(const GraphStateV3& g);
/// The payload of a version-4 GRPH after its 6-byte count and item size.
Bytes graphBody(const GraphState& g);

struct NodeItem { std::int32_t number; Vec3 xyz; };
struct ElemItem {
    std::int32_t number, group;
    std::int16_t type;
    std::int32_t material;
    std::array<std::int32_t, 8> nodes;
};
struct MaterialItem { std::int32_t id; std::string name; };
struct VectorItem { std::int32_t index; Vec3 value; };
struct PermItem { std::int32_t element; double value; };
struct PlaneItem { std::int32_t number; std::int16_t type; Vec3 normal, point; };
struct PathItem { std::int32_t index; std::string path; };
/// A record written as given: header then payload (POTE, unknown tags, CHRG).
struct RawRecord { std::string tag; std::int32_t count; std::int16_t itemSize; Bytes payload; };

struct ModelBuilder {
    HeadFields head;
    std::optional<CntlFields> cntl = CntlFields{};
    std::optional<GraphState> graph;
    std::optional<GraphStateV3> graphV3; ///< written instead of `graph` when set
    std::vector<NodeItem> nodes;
    std::vector<ElemItem> elements;
    std::vector<MaterialItem> materials;
    bool autoMaterials = true; ///< name the elements' materials when `materials` is empty
    std::vector<VectorItem> currents, magnets, externalFields, moments;
    std::vector<VectorItem> fluxes, totalForces, emForces, magneticForces;
    std::vector<PermItem> permeabilities;
    std::vector<PlaneItem> planes;
    std::vector<PathItem> materialFiles;
    std::vector<RawRecord> raws; ///< POTE, CHRG, unknown tags: emitted under their tag
    std::map<std::string, std::int32_t> countOverride;   ///< tag -> count written
    std::map<std::string, std::int16_t> itemSizeOverride; ///< tag -> item size written
    std::map<std::string, int> nulsBefore;               ///< tag -> NUL bytes before it
    /// Records in writing order; empty: HEAD, CNTL, GRPH, NODE, ELEM, MTRL, CURR, FLUX, MGNT,
    /// MOME, PERM, SYMM, FORC, ELFC, MGFC, MATF, EFLD, then the raw records in order. A tag
    /// listed twice is written twice; records of tags not listed are left out.
    std::vector<std::string> order;
    bool writeEnd = true;
    Bytes afterEnd; ///< bytes behind "END "

    /// Version 3 or older selects the old ELEM, SYMM (and GRPH via graphV3) layouts.
    ModelBuilder& version(int v);
    ModelBuilder& node(int number, Vec3 xyz);
    /// An element; number 0 means its position (1, 2, ...).
    ModelBuilder& element(int type, std::array<int, 8> nodeNumbers, int group = 1, int material = 1,
                          int number = 0);
    ModelBuilder& material(int id, std::string_view cp932Name);
    ModelBuilder& current(int group, Vec3 density);
    ModelBuilder& magnet(int group, Vec3 direction);
    ModelBuilder& externalField(int element, Vec3 h);
    ModelBuilder& moment(int element, Vec3 magnetisationAm);
    ModelBuilder& permeability(int element, double mu);
    ModelBuilder& flux(int element, Vec3 b);
    ModelBuilder& totalForce(int element, Vec3 f);
    ModelBuilder& emForce(int element, Vec3 f);
    ModelBuilder& magneticForce(int element, Vec3 f);
    ModelBuilder& plane(int number, int type, Vec3 normal, Vec3 point);
    ModelBuilder& materialFile(std::string path, int index = 0);
    ModelBuilder& pote(std::int32_t count, std::int16_t itemSize, Bytes payload);
    ModelBuilder& rawRecord(std::string tag, std::int32_t count, std::int16_t itemSize, Bytes payload);

    /// The eight corners of a box as nodes (next free numbers) and one element on them.
    ModelBuilder& box(Vec3 lo, Vec3 hi, int type = 1, int group = 1, int material = 1);
    /// A structured mesh of nx × ny × nz hexahedra (or boxes with type 4/8) on [lo, hi],
    /// nodes numbered after the existing ones.
    ModelBuilder& boxMesh(Vec3 lo, Vec3 hi, int nx, int ny, int nz, int type = 1, int group = 1,
                          int material = 1);

    int nextNodeNumber() const;
    Bytes bytes() const;
    void write(const std::filesystem::path& path) const;
    /// Byte offset of the first occurrence of `tag`'s record in bytes() (for cutting files).
    std::size_t offsetOf(std::string_view tag) const;
};

/// The entries of a vector record (FLUX, FORC, ELFC, MGFC ...) read straight from a model
/// file's bytes, independently of the programs' readers: element number -> (x, y, z). Empty
/// when the file holds no such record.
std::map<std::int32_t, std::array<double, 3>> readVectorRecord(const std::filesystem::path& model,
                                                              std::string_view tag);

} // namespace kv::solver::testing
