// The display-state record GRPH: the one definition of its body, in the version-4 form that
// is written and read, and the version-3 form that is only read.
#include "prepost/model/ModelRecords.h"

#include "Solver/modelfile/ModelFileFormat.h"
#include "prepost/model/Defaults.h"

#include <algorithm>
#include <array>

namespace kv::prepost::records {

namespace mf = kv::solver::modelfile;
using io::BinaryReader;
using io::BinaryWriter;

namespace {

constexpr std::size_t kText20 = 20;
constexpr std::size_t kText80 = 80;

std::int16_t flag(BinaryReader& r, const char* code)
{
    const std::int16_t v = r.int16();
    if (v != 0 && v != 1)
        fail(code, kBadData);
    return v;
}

std::int16_t inRange(BinaryReader& r, int lo, int hi, const char* code, const char* text = kBadData)
{
    const std::int16_t v = r.int16();
    if (v < lo || v > hi)
        fail(code, text);
    return v;
}

Colour colourNumber(BinaryReader& r)
{
    const std::int16_t n = r.int16();
    if (n < 0 || n > 15)
        fail("UK530", kReadFailed);
    return paletteColour(n);
}

/// The arrow, node and axis colours, in the order both record forms hold them.
std::array<Colour*, 10> listedColours(ColourSettings& c)
{
    return {&c.moment, &c.flux, &c.current, &c.magnet, &c.force, &c.emForce, &c.mmForce, &c.spareArrow, &c.node,
            &c.axis};
}

void readArrowsToTolerance(BinaryReader& r, ModelStore& s)
{
    auto& sc = s.scales;
    sc.momentArrow = r.float64();
    sc.fluxArrow = r.float64();
    sc.currentArrow = r.float64();
    sc.forceArrow = r.float64();
    sc.emForceArrow = r.float64();
    sc.mmForceArrow = r.float64();
    sc.magnetArrow = r.float64();
    r.float64();
    r.float64();
    sc.momentContourStart = r.float64();
    sc.momentContourStep = r.float64();
    sc.permeabilityContourStart = r.float64();
    sc.permeabilityContourStep = r.float64();
    r.float64();
    r.float64();
    s.view.angleX = r.float64();
    s.view.angleY = r.float64();
    s.view.angleZ = r.float64();
    r.float64();
    r.float64();
    r.float64();
    s.view.zoom = r.float64();
    s.view.offsetX = r.float64();
    s.view.offsetY = r.float64();
    s.selection.pickRadiusSquared = r.float64();
    s.selection.nodeTolerance = r.float64();
    s.selection.minDragSquared = r.float64();
}

void readShrinkAndDrawFlags(BinaryReader& r, DrawOptions& d)
{
    const double shrink = r.float64();
    if (shrink < 0.0)
        fail("UK538", kBadData);
    d.shrinkRatio = shrink;
    d.showCentres = flag(r, "UK539");
    d.showAxes = flag(r, "UK540");
    d.showNodes = flag(r, "UK541");
    d.wholeSymmetricModel = flag(r, "UK542");
}

void readGraphTexts(BinaryReader& r, GraphSettings& g)
{
    g.title = readTextField(r, kText80);
    g.caption = readTextField(r, kText80);
    g.comment = readTextField(r, kText80);
}

/// The graph block, the same fields in both forms; `colour` reads a colour field (an RGB
/// value in version 4, a palette number in version 3).
template <class ReadColour>
void readGraphBlock(BinaryReader& r, GraphSettings& g, ReadColour colour)
{
    g.styleC[2] = colour(r);
    readGraphTexts(r, g);
    g.axisStyle = r.int16();
    g.styleC[5] = r.int16();
    g.styleC[3] = r.int16();
    g.styleC[4] = r.int16();
    g.styleColour = colour(r);
    g.styleC[1] = colour(r);
    g.styleC[6] = colour(r);
    for (int i = 1; i <= 3; ++i)
        g.styleA[static_cast<std::size_t>(i)] = colour(r);
    for (int i = 7; i <= 10; ++i)
        g.styleC[static_cast<std::size_t>(i)] = colour(r);
    g.styleD[1] = colour(r);
    g.styleD[2] = colour(r);
    for (int i = 1; i <= 3; ++i)
        g.styleB[static_cast<std::size_t>(i)] = r.int16();
    for (int i = 11; i <= 14; ++i)
        g.styleC[static_cast<std::size_t>(i)] = r.int16();
    g.styleD[3] = r.int16();
    g.styleD[4] = r.int16();
    g.sheetOption = r.int16();
    for (double& v : g.sheetBox)
        v = r.float64();
    r.float64();
    r.float64();
}

/// What a successful read does to the window: bars and the view matrix.
void finishDisplayRecord(ModelStore& s)
{
    computeViewMatrix(s.view);
    s.window.toolbarEnabled = s.window.toolbarVisible = s.app.toolbarShown == 1;
    s.window.statusEnabled = s.window.statusVisible = s.app.statusBarShown == 1;
}

/// The start both layouts share: the record header (a count that `countFits`, no item
/// size) and the toolbar and status-bar flags.
template <class CountFits>
void readGrphStart(BinaryReader& r, ModelStore& s, CountFits countFits)
{
    const auto h = mf::readRecordHeaderAfterTag(r);
    if (!countFits(h.count))
        fail("UK531", kBadFormat);
    if (h.itemSize != 0)
        fail("UK532", kBadFormat);
    s.app.toolbarShown = flag(r, "UK533");
    s.app.statusBarShown = flag(r, "UK534");
}

std::int16_t clampTo(std::int16_t v, int lo, int hi) { return v < lo || v > hi ? 0 : v; }

/// A new-element group the dialogs could not have given (below 1, above the limit) takes
/// its start-up value: elements created later must not carry it.
std::int32_t newElementGroup(std::int32_t g)
{
    return g >= 1 && g <= mf::kMaxGroupNumber ? g : NewElementDefaults{}.group;
}

/// The version-3 layout allows new-element types 0 and 9 to 11, which no element dialog
/// offers and the version-4 record (the one written) refuses: they take the start-up type,
/// so that what is read can always be saved and read again.
std::int16_t newElementType(std::int16_t t) { return mf::isNewElementType(t) ? t : NewElementDefaults{}.type; }

/// Names of the material list entries whose selective-display flag is set, ascending.
std::vector<std::string> selectedMaterialNames(const ModelStore& s)
{
    std::vector<std::string> out;
    const auto& flags = s.selective.materialFlags;
    for (std::size_t i = 1; i < flags.size(); ++i)
        if (flags[i] == 1)
            out.push_back(static_cast<std::int32_t>(i) <= s.materials.count ? s.materials.name[i] : std::string());
    return out;
}

std::vector<std::int32_t> selectedGroups(const ModelStore& s)
{
    std::vector<std::int32_t> out;
    const auto& flags = s.selective.groupFlags;
    for (std::size_t i = 1; i < flags.size(); ++i)
        if (flags[i] == 1)
            out.push_back(static_cast<std::int32_t>(i));
    return out;
}

} // namespace

void readGrphRecord(BinaryReader& r, ModelStore& s, ReadWork& work)
{
    try {
        readGrphStart(r, s, [](std::int32_t count) { return count >= mf::kGrphMinCount; });
        auto& c = s.colours;
        for (int i = 1; i <= 10; ++i)
            c.groupPalette[static_cast<std::size_t>(i)] = r.int32();
        for (Colour* target : listedColours(c))
            *target = r.int32();
        r.int32();
        c.background = r.int32();
        readArrowsToTolerance(r, s);
        s.transform.copyOrMove = flag(r, "UK535");
        s.transform.translation = {r.float64(), r.float64(), r.float64()};
        s.newElement.group = newElementGroup(r.int32());
        work.grphNewMaterialName = readTextField(r, kText20);
        s.newElement.type = inRange(r, 1, 8, "UK536", kUnsupported);
        s.draw.drawMethod = inRange(r, 0, 7, "UK537");
        readShrinkAndDrawFlags(r, s.draw);
        s.selective.mode = r.int16();

        const std::int32_t groupCount = r.int32();
        if (groupCount < 0)
            fail("UK580", kBadData);
        if (groupCount > 0 && !r.canHold(groupCount, 4))
            fail("UK530", kReadFailed);
        if (groupCount > 0) {
            std::vector<std::int32_t> groups(static_cast<std::size_t>(groupCount));
            std::int32_t highest = 0;
            for (auto& g : groups) {
                g = r.int32();
                if (g < 1 || g > maxRecordIndex(groupCount))
                    fail("UK530", kReadFailed);
                requireGroupInLimit(g);
                highest = std::max(highest, g);
            }
            s.selective.groupFlags.assign(static_cast<std::size_t>(highest) + 1, 0);
            std::int32_t distinct = 0;
            for (auto g : groups)
                if (s.selective.groupFlags[static_cast<std::size_t>(g)] == 0) {
                    s.selective.groupFlags[static_cast<std::size_t>(g)] = 1;
                    ++distinct;
                }
            s.selective.groupFlagCount = distinct;
        } else {
            s.selective.groupFlagCount = 0;
        }

        const std::int32_t materialCount = r.int32();
        if (materialCount < 0)
            fail("UK581", kBadData);
        if (materialCount > 0 && !r.canHold(materialCount, static_cast<std::int64_t>(kText20)))
            fail("UK530", kReadFailed);
        work.grphSelectedMaterials.clear();
        for (std::int32_t i = 0; i < materialCount; ++i)
            work.grphSelectedMaterials.push_back(readTextField(r, kText20));
        work.grphMaterialsRead = materialCount > 0;
        s.selective.materialFlagCount = 0;

        auto& p = s.print;
        p.printMode = clampTo(r.int16(), 0, 2);
        p.leftMargin = r.float64();
        p.topMargin = r.float64();
        p.printScale = r.float64();
        if (p.printScale <= 0.0)
            p.printScale = 1.0;
        p.viewAngleInsetPosition = clampTo(r.int16(), 0, 5);
        p.viewAngleInsetLeft = r.float64();
        p.viewAngleInsetTop = r.float64();
        p.legendInsetPosition = clampTo(r.int16(), 0, 5);
        p.legendInsetLeft = r.float64();
        p.legendInsetTop = r.float64();
        r.int16();

        readGraphBlock(r, s.graph, [](BinaryReader& in) { return in.int32(); });
        work.grphRead = true;
        work.grphV3 = false;
        finishDisplayRecord(s);
    } catch (const io::EndOfData&) {
        fail("UK530", kReadFailed);
    }
}

void readGrphRecordV3(BinaryReader& r, ModelStore& s, ReadWork& work)
{
    try {
        readGrphStart(r, s, [](std::int32_t count) { return count == mf::kGrphCountV3; });
        auto& c = s.colours;
        for (int i = 1; i <= 6; ++i)
            c.groupPalette[static_cast<std::size_t>(i)] = colourNumber(r);
        for (Colour* target : listedColours(c))
            *target = colourNumber(r);
        r.int16();
        readArrowsToTolerance(r, s);
        s.transform.copyOrMove = flag(r, "UK535");
        s.transform.translation = {r.float64(), r.float64(), r.float64()};
        s.newElement.group = newElementGroup(r.int16());
        work.grphV3NewMaterial = r.int16();
        s.newElement.type = newElementType(inRange(r, 0, 11, "UK536", kUnsupported));
        s.draw.drawMethod = inRange(r, 0, 6, "UK537");
        readShrinkAndDrawFlags(r, s.draw);
        r.int16();

        readGraphBlock(r, s.graph, colourNumber);
        work.grphRead = true;
        work.grphV3 = true;
        work.grphMaterialsRead = false;
        finishDisplayRecord(s);
    } catch (const io::EndOfData&) {
        fail("UK530", kReadFailed);
    }
}

void writeGrphRecord(BinaryWriter& w, const ModelStore& s)
{
    const std::string code = "UK604";
    const auto groups = selectedGroups(s);
    const auto materials = selectedMaterialNames(s);
    // The count announces exactly the numbers and names that follow.
    mf::writeRecordHeader(w, mf::kTagGrph,
                          mf::kGrphMinCount + static_cast<std::int32_t>(groups.size() + materials.size()), 0);
    const auto& c = s.colours;
    w.int16(s.app.toolbarShown == 1 ? 1 : 0);
    w.int16(s.app.statusBarShown == 1 ? 1 : 0);
    for (int i = 1; i <= 10; ++i)
        w.int32(c.groupPalette[static_cast<std::size_t>(i)]);
    for (Colour v : {c.moment, c.flux, c.current, c.magnet, c.force, c.emForce, c.mmForce, c.spareArrow, c.node,
                     c.axis})
        w.int32(v);
    w.int32(0);
    w.int32(c.background);
    const auto& sc = s.scales;
    for (double v : {sc.momentArrow, sc.fluxArrow, sc.currentArrow, sc.forceArrow, sc.emForceArrow, sc.mmForceArrow,
                     sc.magnetArrow, 0.0, 0.0, sc.momentContourStart, sc.momentContourStep,
                     sc.permeabilityContourStart, sc.permeabilityContourStep, 0.0, 0.0, s.view.angleX, s.view.angleY,
                     s.view.angleZ, 0.0, 0.0, 0.0, s.view.zoom, s.view.offsetX, s.view.offsetY,
                     s.selection.pickRadiusSquared, s.selection.nodeTolerance, s.selection.minDragSquared})
        w.float64(v);
    w.int16(s.transform.copyOrMove);
    w.float64(s.transform.translation.x);
    w.float64(s.transform.translation.y);
    w.float64(s.transform.translation.z);
    w.int32(newElementGroup(s.newElement.group));
    const std::int32_t m = s.newElement.material;
    // A new-element material that names no entry is written as blanks: it reads back as
    // entry 1, as a name the list does not hold would.
    writeTextField(w, m >= 1 && m <= s.materials.count ? s.materials.name[static_cast<std::size_t>(m)] : std::string(),
                   kText20, code);
    w.int16(newElementType(s.newElement.type));
    w.int16(s.draw.drawMethod);
    w.float64(s.draw.shrinkRatio);
    w.int16(s.draw.showCentres);
    w.int16(s.draw.showAxes);
    w.int16(s.draw.showNodes);
    w.int16(s.draw.wholeSymmetricModel);
    w.int16(s.selective.mode);
    w.int32(static_cast<std::int32_t>(groups.size()));
    for (auto g : groups)
        w.int32(g);
    w.int32(static_cast<std::int32_t>(materials.size()));
    for (const auto& name : materials)
        writeTextField(w, name, kText20, code);

    const auto& p = s.print;
    w.int16(p.printMode);
    w.float64(p.leftMargin);
    w.float64(p.topMargin);
    w.float64(p.printScale);
    w.int16(p.viewAngleInsetPosition);
    w.float64(p.viewAngleInsetLeft);
    w.float64(p.viewAngleInsetTop);
    w.int16(p.legendInsetPosition);
    w.float64(p.legendInsetLeft);
    w.float64(p.legendInsetTop);
    w.int16(0);

    const auto& g = s.graph;
    w.int32(g.styleC[2]);
    writeTextField(w, g.title, kText80, code);
    writeTextField(w, g.caption, kText80, code);
    writeTextField(w, g.comment, kText80, code);
    w.int16(g.axisStyle);
    w.int16(narrow16(g.styleC[5], code));
    w.int16(narrow16(g.styleC[3], code));
    w.int16(narrow16(g.styleC[4], code));
    w.int32(g.styleColour);
    w.int32(g.styleC[1]);
    w.int32(g.styleC[6]);
    for (int i = 1; i <= 3; ++i)
        w.int32(g.styleA[static_cast<std::size_t>(i)]);
    for (int i = 7; i <= 10; ++i)
        w.int32(g.styleC[static_cast<std::size_t>(i)]);
    w.int32(g.styleD[1]);
    w.int32(g.styleD[2]);
    for (int i = 1; i <= 3; ++i)
        w.int16(g.styleB[static_cast<std::size_t>(i)]);
    for (int i = 11; i <= 14; ++i)
        w.int16(narrow16(g.styleC[static_cast<std::size_t>(i)], code));
    w.int16(narrow16(g.styleD[3], code));
    w.int16(narrow16(g.styleD[4], code));
    w.int16(g.sheetOption);
    for (double v : g.sheetBox)
        w.float64(v);
    w.float64(0.0);
    w.float64(0.0);
}

} // namespace kv::prepost::records
