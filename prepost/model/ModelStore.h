#pragma once
// The pre/post-processor's whole state: the model, its results, the display and layout
// settings, the material list and the file state. One store lives from start-up to exit and
// every subsystem reads and changes it in place on the one user-interface thread.
//
// Arrays are 1-based like the file's numbering: entry 0 is allocated and unused, and an
// array of count n has n + 1 entries. A count is the highest number in use; a deleted entry
// keeps its number and clears its live flag. Counters are 32-bit (the 16-bit limits of the
// old program are lifted in memory; a value that does not fit a 16-bit file field is an
// error when it is written). Texts are UTF-8.
#include "prepost/model/DrawingData.h"
#include "prepost/model/MainWindowModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::prepost {

/// A 24-bit RGB colour with red in the low byte.
using Colour = std::int32_t;
constexpr Colour rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

struct Point3 {
    double x = 0.0, y = 0.0, z = 0.0;
    friend bool operator==(const Point3&, const Point3&) = default;
};

/// A list of group or material numbers.
struct GroupList {
    std::vector<std::int32_t> list; ///< [1..count]
    std::int32_t count = 0;
    std::int16_t byMaterial = 0; ///< 1 = the numbers are materials, 0 = groups
    /// Equal when they hold the same numbers in the same way (entry 0 is unused).
    friend bool operator==(const GroupList& a, const GroupList& b)
    {
        if (a.count != b.count || a.byMaterial != b.byMaterial)
            return false;
        for (std::int32_t i = 1; i <= a.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if ((k < a.list.size() ? a.list[k] : 0) != (k < b.list.size() ? b.list[k] : 0))
                return false;
        }
        return true;
    }
};

struct ForceCondition {
    std::int16_t wanted = 0;
    GroupList targets;
    GroupList sources;
    std::int16_t reserved = 0;
    std::array<double, 3> reservedValues{};
    friend bool operator==(const ForceCondition&, const ForceCondition&) = default;
};

/// Force results of one kind stored in the model and the groups they were computed for.
struct ForceResultList {
    std::int16_t present = 0;
    GroupList groups;
    friend bool operator==(const ForceResultList&, const ForceResultList&) = default;
};

struct AnalysisConditions {
    std::int16_t analysisMethod = 0;
    std::int16_t skipMomentCalculation = 0;
    std::int16_t fluxDensityOutput = 0;
    ForceCondition totalForce;   ///< kind 0
    ForceCondition emForce;      ///< kind 1
    ForceCondition mmForce;      ///< kind 2
    ForceCondition forceConditionWork;
    std::array<ForceCondition, 3> forceConditionEdit{};
    std::int32_t magneticForceDivisions = 10;
    std::int32_t maxIterations = 200;
    double convergenceValue = -1.0; ///< -1 = the solver's own default
    std::int16_t linearCalculation = 0;
    ForceResultList totalForceResults;
    ForceResultList emForceResults;
    ForceResultList mmForceResults;
};

/// Values per index with a present flag. The count is the highest index present; indices up
/// to the count that carry no value have present 0 and components 0.
struct VectorSet {
    std::int32_t count = 0;
    std::vector<double> x, y, z;          ///< [0..count]
    std::vector<std::int16_t> present;    ///< [0..count]
    void clear() { *this = VectorSet{}; }
};

struct ScalarSet {
    std::int32_t count = 0;
    std::vector<double> value;            ///< [0..count]
    std::vector<std::int16_t> present;
    void clear() { *this = ScalarSet{}; }
};

/// Six face values per element, faces 1 to 6.
struct FaceChargeSet {
    std::int32_t count = 0;
    std::vector<std::array<double, 7>> value; ///< [0..count][1..6]
    std::vector<std::int16_t> present;
    void clear() { *this = FaceChargeSet{}; }
};

struct NodeTable {
    std::int32_t count = 0;
    std::vector<double> x, y, z;          ///< metres, [0..count]
    std::vector<std::int16_t> live;       ///< 1 = node exists
    std::vector<std::int16_t> used;       ///< 1 = used by an element

    /// Sizes every per-node list for nodes 1..n, keeping what is there.
    void resize(std::int32_t n);
    /// Makes room for nodes 1..n without changing any list: an edit that appends node by
    /// node then copies each list once instead of at every doubling.
    void reserve(std::int64_t n);
    /// Calls f on every per-node list, so that sizing them cannot miss one.
    template <class F>
    void forEachList(F&& f)
    {
        f(x);
        f(y);
        f(z);
        f(live);
        f(used);
    }
};

using ElementSlots = std::array<std::int32_t, 9>; ///< node numbers in slots 1..8; [0] unused
using FaceData = std::array<Point3, 7>;          ///< faces 1..6; [0] unused

struct ElementTable {
    std::int32_t count = 0;
    std::vector<std::int16_t> live;
    std::vector<std::int32_t> group;
    std::vector<std::int32_t> material;   ///< row of the MaterialList
    std::vector<std::int16_t> type;       ///< ElementType
    std::vector<ElementSlots> nodes;
    std::vector<Point3> centre;
    std::vector<FaceData> faceCentre;
    std::vector<FaceData> faceNormal;
    std::int32_t faceNormalCount = 0;
    std::vector<std::int16_t> displayed;  ///< 1 = shown under the selective display

    /// Grows every per-element list to hold elements 1..n, keeping what is there.
    void resize(std::int32_t n);
    /// Makes room for elements 1..n without changing any list (see NodeTable::reserve).
    void reserve(std::int64_t n);
    /// Calls f on every per-element list, so that sizing them cannot miss one.
    template <class F>
    void forEachList(F&& f)
    {
        f(live);
        f(group);
        f(material);
        f(type);
        f(nodes);
        f(centre);
        f(faceCentre);
        f(faceNormal);
        f(displayed);
    }
};

/// Results and sources per element or group (each with its symmetry-image twin).
struct ResultSets {
    VectorSet moment;       ///< MOME, A/m
    FaceChargeSet faceCharge; ///< CHRG, A/m
    VectorSet current;      ///< CURR per group, A/m²
    VectorSet totalForce;   ///< FORC, N
    VectorSet emForce;      ///< ELFC, N
    VectorSet mmForce;      ///< MGFC, N
    VectorSet magnet;       ///< MGNT per group, unit direction
    ScalarSet permeability; ///< PERM
    VectorSet flux;         ///< FLUX, T
    void clear() { *this = ResultSets{}; }
};

struct SymmetryImage {
    std::int32_t nodeCount = 0;
    std::int32_t elementCount = 0;
    std::int32_t faceNormalCount = 0;
    std::int16_t valid = 0;
    NodeTable nodes;
    ElementTable elements;
    ResultSets results;
    void clear() { *this = SymmetryImage{}; }
};

struct SymmetryPlaneTable {
    std::int32_t definedPlaneCount = 0;
    std::int32_t planeSlotCount = 0;
    std::vector<std::int16_t> planeDefined; ///< [0..planeSlotCount]
    std::vector<std::int16_t> planeType;    ///< 0 symmetric, 1 antisymmetric
    std::vector<Point3> planePoint;
    std::vector<Point3> planeNormal;
    std::int32_t nextPlaneSlot = 0;
    std::array<std::int32_t, 3> pickNodes{};
    /// Drops every plane; the pick state and the next slot stay.
    void clearPlanes()
    {
        definedPlaneCount = planeSlotCount = 0;
        planeDefined.clear();
        planeType.clear();
        planePoint.clear();
        planeNormal.clear();
    }
};

/// Material names are UTF-8 with trailing blanks removed; two names are one material when
/// equal character for character.
struct MaterialList {
    std::int32_t count = 0;
    std::vector<std::string> name;        ///< [0..count]
    std::vector<std::int16_t> kind;       ///< MaterialKind 0..10
};

struct MaterialFileLists {
    std::vector<std::string> userFiles;   ///< [0..n], lowest priority first
    std::int32_t userFileCount = 0;
    std::vector<std::string> modelFiles;  ///< MATF
    std::int32_t modelFileCount = 0;
    std::string standardFile;
    std::vector<std::string> savedElementMaterialNames; ///< [0..ElementCount]
};

struct ModelFileState {
    std::int16_t pendingLogFlag = 0;
    std::string pendingLogPath;
    std::string modelPath;
    std::int16_t creatorKept = 0;
    std::int16_t creatorKind = 0;
    std::int16_t creatorVersion = 4;
    std::string creatorDate = std::string(19, ' ');
    std::int16_t fileVersion = 0;
    std::int16_t modelModified = 0;
};

struct ViewState {
    double angleX = 0.0, angleY = 0.0, angleZ = 0.0; ///< degrees
    std::array<std::array<double, 3>, 3> matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    double zoom = 0.0;                  ///< twips per metre
    double offsetX = 0.0, offsetY = 0.0; ///< twips
    std::array<double, 4> projectedExtent{}; ///< UMin, UMax, VMin, VMax, metres
    std::int16_t scrollUpdating = 0;
    /// Scroll units per twip of HScroll1 and VScroll1, and the bar positions that stand for
    /// the current view (set by updateScrollBars, read by the scroll handlers).
    double hScrollFactor = 0.0, hScrollPosition = 0.0;
    double vScrollFactor = 0.0, vScrollPosition = 0.0;
};

struct DrawOptions {
    std::int16_t drawMethod = 0;
    double shrinkRatio = 0.8;
    std::int16_t wholeSymmetricModel = 0;
    std::int16_t showNodes = 1;
    std::int16_t showCentres = 1;
    std::int16_t showAxes = 0;
};

struct SelectiveDisplay {
    std::int16_t mode = 0;                 ///< 0 all, 1 by group, 2 by material
    std::vector<std::int16_t> groupFlags;  ///< [0..n]
    std::int32_t groupFlagCount = 0;
    std::vector<std::int16_t> materialFlags;
    std::int32_t materialFlagCount = 0;
};

struct DrawCacheFlags {
    std::int16_t edgeListValid = 0, polygonListValid = 0, edgeClassesValid = 0, hiddenPiecesValid = 0;
    std::int16_t boundaryEdgeListValid = 0, boundaryPolygonListValid = 0, boundaryEdgeClassesValid = 0,
                 boundaryHiddenPiecesValid = 0;
    std::int16_t paintOrderValid = 0;
};

struct ColourSettings {
    Colour moment = rgb(0, 0, 128);
    Colour flux = rgb(0, 128, 0);
    Colour current = rgb(0, 128, 128);
    Colour magnet = rgb(128, 0, 0);
    Colour force = rgb(128, 0, 128);
    Colour spareArrow = rgb(128, 0, 128);
    Colour emForce = rgb(128, 0, 128);
    Colour mmForce = rgb(128, 0, 128);
    Colour axis = rgb(128, 0, 0);
    Colour node = rgb(128, 128, 0);
    std::array<Colour, 17> contour{};      ///< entries 0..16, blue to red
    std::array<Colour, 11> groupPalette{}; ///< entries 1..10
    Colour background = rgb(255, 255, 255);
};

struct DisplayScales {
    double momentArrow = 1e-9;
    double fluxArrow = 10.0;
    double currentArrow = 1e-9;
    double magnetArrow = 0.001;
    double forceArrow = 0.001;
    double emForceArrow = 0.001;
    double mmForceArrow = 0.001;
    double momentContourStart = 100000.0, momentContourStep = 50000.0;
    double permeabilityContourStart = 0.0005, permeabilityContourStep = 0.0001;
};

struct Selection {
    std::int16_t mouseMode = 0;
    double pickRadiusSquared = 10000.0;   ///< twips²
    std::vector<std::int32_t> pickedNodes; ///< [0..], pick order
    std::int32_t pickedNodeCount = 0;
    std::vector<std::int32_t> pickedElements;
    std::int32_t pickedElementCount = 0;
    double nodeTolerance = 1e-12;         ///< squared distance, m²
    std::array<double, 4> rubberBand{};
    double minDragSquared = 10000.0;      ///< twips²
    std::int16_t rectanglePick = 0;
};

struct TransformParameters {
    std::int16_t copyOrMove = 0;
    Point3 translation;
    Point3 mirrorPoint, mirrorNormal;
    Point3 rotationAxisPoint, rotationAxisDirection;
    double rotationAngle = 0.0;
    std::int16_t repeatCount = 1;
    std::int16_t transformKind = 0;
    std::array<std::int32_t, 4> transformNodes{};
};

struct NewElementDefaults {
    std::int32_t group = 1;
    std::int32_t material = 1;            ///< row of the MaterialList
    std::int16_t type = 1;
    std::int32_t currentInputGroup = 1;
    Point3 currentInputVector{0, 0, 1000000};
    std::array<std::int32_t, 2> currentInputNodes{};
    std::int32_t magnetisationInputGroup = 1;
    Point3 magnetisationInputVector{0, 0, 1};
    std::array<std::int32_t, 2> magnetisationInputNodes{};
};

struct AppSettings {
    std::int16_t toolbarShown = 1;
    std::int16_t statusBarShown = 1;
    std::int16_t solverDetailWanted = 0;
    std::int16_t solverLogWanted = 0;
    std::int16_t saveSettingsOnExit = 0;
};

struct RecentFileList {
    std::int16_t enabled = 1;
    std::int32_t maximum = 9;
    std::vector<std::string> paths;       ///< [0..count], 1 = most recent
    std::int32_t count = 0;
};

struct PrintLayout {
    std::int16_t printMode = 0;
    double leftMargin = 15.0, topMargin = 15.0;
    double printScale = 1.0;
    double dashLength = 85.05, gapLength = 85.05;
    std::int16_t viewAngleInsetPosition = 0, legendInsetPosition = 0;
    double viewAngleInsetLeft = 15.0, viewAngleInsetTop = 15.0;
    double legendInsetLeft = 80.0, legendInsetTop = 15.0;
};

struct GraphSettings {
    Colour styleColour = rgb(255, 255, 255);
    std::string title = "磁場分布";
    std::string caption = "{%File}";
    std::string comment = "{%Date} {%Time} Kavro PRE/POST";
    std::array<Colour, 4> styleA{};        ///< values 1..3
    std::array<std::int16_t, 4> styleB{0, 9, 9, 9}; ///< values 1..3
    std::vector<double> dataX, dataY;
    std::int32_t dataCount = 0;
    // Axis ranges of the field graph (least value, greatest value, tick step of each axis);
    // the graph window reads and sets them, the model file only carries them.
    double xMin = 0, xMax = 0, xStep = 0, yMin = 0, yMax = 0, yStep = 0;
    std::int16_t xExponent = 0, yExponent = 0;
    double xFactor = 1.0, xOffset = 0.0, yFactor = 1.0, yOffset = 0.0;
    std::int16_t axisMode = 0, component = 0;
    /// Values 1..14: Long, Long, Int16, Int16, Int16, Long, 4 x Long, 4 x Int16.
    std::array<std::int32_t, 15> styleC{0, 0, 128, 3, 3, 0, 128, 0, 0, 0, 0, 9, 9, 9, 9};
    std::array<double, 15> labelLayout{0, 0.3, -0.06, 0.6, -0.06, -0.13, 0.7, -0.17, 0.4, 120, 120, 120, 550, 120, 270};
    std::int16_t axisStyle = 0;
    std::int16_t sheetOption = 0;
    std::array<double, 4> sheetBox{15, 15, 160, 220};
    /// Values 1..4: 2 x Long, 2 x Int16.
    std::array<std::int32_t, 5> styleD{0, 0, 0, 9, 9};
    std::array<std::int32_t, 4> lineNodes{};
    /// Label steps of the field graph's axes (the grid steps are xStep and yStep).
    double xLabelStep = 0, yLabelStep = 0;
};

struct ModelStore {
    AnalysisConditions analysis;
    NodeTable nodes;
    ElementTable elements;
    SymmetryImage image;
    ResultSets results;
    std::int16_t resultsValid = 0;
    SymmetryPlaneTable symmetry;
    MaterialList materials;
    MaterialFileLists materialFiles;
    ModelFileState file;
    ViewState view;
    DrawOptions draw;
    SelectiveDisplay selective;
    std::array<std::int16_t, 15> displayLayers{}; ///< entries 1..14
    DrawCacheFlags caches;
    ColourSettings colours;
    DisplayScales scales;
    Selection selection;
    TransformParameters transform;
    NewElementDefaults newElement;
    AppSettings app;
    RecentFileList recent;
    PrintLayout print;
    GraphSettings graph;
    std::int16_t exchangeFlag = 0;
    std::int32_t exchangeValue = 0;
    MainWindowModel window;
    DrawingData drawing; ///< derived lists of the hidden-line and filled pictures
};

} // namespace kv::prepost
