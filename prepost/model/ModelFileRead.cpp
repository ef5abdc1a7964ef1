#include "prepost/model/ElementGeometry.h"
#include "prepost/model/MaterialList.h"
#include "prepost/model/ModelFile.h"
#include "prepost/model/ModelRecords.h"
#include "prepost/model/ResultsOwnership.h"

#include "Solver/modelfile/ModelFileFormat.h"

namespace kv::prepost {

namespace mf = kv::solver::modelfile;
using records::ReadWork;
using records::RecordFailure;

namespace {

class NullHost : public ModelReadHost {};

struct Reading {
    ModelStore& store;
    const ModelFileContext& ctx;
    ModelReadHost& host;
    ReadWork work;
    double progress = 0.1;

    void progressTo(double v)
    {
        showProgress(store, v);
        host.showProgress(v);
    }
};

const char* const kResultMenus[] = {"mnuCurrdisp", "mnuFlux",        "mnuMagdisp",     "mnuMomdisp",
                                    "mnuBabs",     "mnuPerm",        "mnuForcedisp",   "mnuEMForceDisp",
                                    "mnuMMForceDisp"};
const char* const kFieldMenus[] = {"mnuBCal", "mnuBgraph", "mnuGraph", "mnuGraphCond"};

void resetMenusForRead(MainWindowModel& w)
{
    for (const char* name : kResultMenus) {
        w.setEnabled(name, false);
        w.setChecked(name, false);
    }
    for (const char* name : {"mnuForceInfo", "mnuCurrentedit", "mnuBCal", "mnuBgraph", "mnuGraph", "mnuGraphCond",
                             "mnuMagedit", "mnuCrossFlux"})
        w.setEnabled(name, false);
}

records::VectorRefs refs(VectorSet& s) { return {s.count, s.x, s.y, s.z, s.present}; }

void enableWhen(MainWindowModel& w, std::int32_t count, std::initializer_list<const char*> names)
{
    if (count > 0)
        for (const char* n : names)
            w.setEnabled(n, true);
}

/// The tag loop: every record up to "END ". Throws RecordFailure at the first failure.
void readRecords(Reading& rd, io::BinaryReader& r)
{
    ModelStore& s = rd.store;
    auto& w = s.window;
    auto& res = s.results;
    for (;;) {
        // A file that ends without "END " reads as an unknown tag whose length is unknown.
        if (r.remaining() < 4)
            records::fail("UK547", kBadFormat);
        const std::string tag = r.rawString(4);
        if (tag == mf::kTagEnd)
            return;
        if (tag == mf::kTagCntl) {
            records::readCntlRecord(r, s);
        } else if (tag == mf::kTagNode) {
            records::readVectorRecord(r, 58, {s.nodes.count, s.nodes.x, s.nodes.y, s.nodes.z, s.nodes.live});
            rd.progressTo(rd.progress += 0.2);
        } else if (tag == mf::kTagElem) {
            records::readElemRecord(r, s, rd.work, mf::usesVersion3Layout(s.file.fileVersion));
            rd.progressTo(rd.progress += 0.2);
        } else if (tag == mf::kTagGrph) {
            if (mf::usesVersion3Layout(s.file.fileVersion))
                records::readGrphRecordV3(r, s, rd.work);
            else
                records::readGrphRecord(r, s, rd.work);
        } else if (tag == mf::kTagMtrl) {
            records::readMtrlRecord(r, rd.work);
        } else if (tag == mf::kTagMatf) {
            records::readMatfRecord(r, s, rd.ctx.env, rd.ctx.messages);
        } else if (tag == mf::kTagCurr) {
            records::readVectorRecord(r, 50, refs(res.current), mf::kMaxGroupNumber);
            enableWhen(w, res.current.count, {"mnuCurrdisp"});
        } else if (tag == mf::kTagFlux) {
            records::readVectorRecord(r, 52, refs(res.flux), 0, s.elements.count);
            enableWhen(w, res.flux.count, {"mnuFlux"});
        } else if (tag == mf::kTagMgnt) {
            records::readVectorRecord(r, 54, refs(res.magnet), mf::kMaxGroupNumber);
            enableWhen(w, res.magnet.count, {"mnuMagdisp"});
        } else if (tag == mf::kTagMome) {
            records::readVectorRecord(r, 56, refs(res.moment), 0, s.elements.count);
            enableWhen(w, res.moment.count, {"mnuMomdisp", "mnuBabs"});
        } else if (tag == mf::kTagForc) {
            records::readVectorRecord(r, 60, refs(res.totalForce), 0, s.elements.count);
            enableWhen(w, res.totalForce.count, {"mnuForcedisp"});
        } else if (tag == mf::kTagElfc) {
            records::readVectorRecord(r, 76, refs(res.emForce), 0, s.elements.count);
            enableWhen(w, res.emForce.count, {"mnuEMForceDisp"});
        } else if (tag == mf::kTagMgfc) {
            records::readVectorRecord(r, 78, refs(res.mmForce), 0, s.elements.count);
            enableWhen(w, res.mmForce.count, {"mnuMMForceDisp"});
        } else if (tag == mf::kTagPerm) {
            records::readPermRecord(r, 48, res.permeability, s.elements.count);
            enableWhen(w, res.permeability.count, {"mnuPerm"});
        } else if (tag == mf::kTagChrg) {
            records::readChrgRecord(r, res.faceCharge, s.elements.count);
            enableWhen(w, res.faceCharge.count, {"mnuMomdisp", "mnuBabs"});
        } else if (tag == mf::kTagSymm) {
            records::readSymmRecord(r, s);
        } else {
            records::skipRecord(r);
        }
    }
}

/// A failure that the routine itself does not report: the read's own message.
[[noreturn]] void readFailed() { records::fail("UK501", kReadFailed); }

void requireCornerNodes(const ModelStore& s, std::int32_t e)
{
    const int n = cornerCount(s.elements.type[static_cast<std::size_t>(e)]);
    const auto& slots = s.elements.nodes[static_cast<std::size_t>(e)];
    for (int k = 1; k <= n; ++k) {
        const std::int32_t node = slots[static_cast<std::size_t>(k)];
        if (node < 1 || node > s.nodes.count)
            readFailed();
    }
}

/// The element's material by the name the MTRL record gives it. Returns the problem found
/// (0 none, 1 empty name, 2 number above the highest listed).
int resolveElementMaterial(Reading& rd, std::int32_t e, std::vector<std::string>& appended)
{
    ModelStore& s = rd.store;
    const auto& work = rd.work;
    const auto k = static_cast<std::size_t>(e);
    const std::int32_t m = k < work.elementMaterialNumber.size() ? work.elementMaterialNumber[k] : 0;
    if (m > work.highestListed) {
        s.elements.material[k] = 1;
        return 2;
    }
    if (m < 1 || work.mtrlMap[static_cast<std::size_t>(m)] == 0)
        readFailed();
    const std::string& name = work.mtrlNames[static_cast<std::size_t>(work.mtrlMap[static_cast<std::size_t>(m)])];
    if (name.find_first_not_of(' ') == std::string::npos) {
        s.elements.material[k] = 1;
        return 1;
    }
    std::int32_t row = findMaterialLast(s.materials, name);
    if (row == 0) {
        row = appendMaterial(s.materials, name, 1);
        appended.push_back(name);
    }
    s.elements.material[k] = row;
    return 0;
}

/// The display record's material names, once the list holds the model's own materials.
void resolveDisplayMaterials(ModelStore& s, const ReadWork& work)
{
    if (!work.grphRead) {
        // Without a display record the new-element defaults would stay 0, and a model saved
        // with element type 0 could not be read again: they take their start-up values.
        const NewElementDefaults startup;
        s.newElement.group = startup.group;
        s.newElement.material = startup.material;
        s.newElement.type = startup.type;
        return;
    }
    if (work.grphV3) {
        const std::int32_t m = work.grphV3NewMaterial;
        s.newElement.material = m >= 1 && m <= s.materials.count ? m : 1;
        return;
    }
    s.newElement.material = 1;
    if (!work.grphNewMaterialName.empty()) {
        const std::int32_t row = findMaterialFirst(s.materials, work.grphNewMaterialName);
        if (row > 0)
            s.newElement.material = row;
    }
    if (!work.grphMaterialsRead || s.materials.count <= 0)
        return;
    auto& sel = s.selective;
    sel.materialFlags.assign(static_cast<std::size_t>(s.materials.count) + 1, 0);
    sel.materialFlagCount = 0;
    for (std::int32_t i = 1; i <= s.materials.count; ++i) {
        const auto& name = s.materials.name[static_cast<std::size_t>(i)];
        if (std::find(work.grphSelectedMaterials.begin(), work.grphSelectedMaterials.end(), name) !=
            work.grphSelectedMaterials.end()) {
            sel.materialFlags[static_cast<std::size_t>(i)] = 1;
            ++sel.materialFlagCount;
        }
    }
}

void applySelectiveDisplay(ModelStore& s)
{
    auto& el = s.elements;
    const auto& sel = s.selective;
    const bool byGroup = sel.mode == 1 && sel.groupFlagCount > 0;
    const bool byMaterial = sel.mode == 2 && sel.materialFlagCount > 0;
    if (!byGroup && !byMaterial)
        return;
    const auto& flags = byGroup ? sel.groupFlags : sel.materialFlags;
    for (std::int32_t e = 1; e <= el.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        const std::int32_t key = byGroup ? el.group[k] : el.material[k];
        el.displayed[k] =
            el.live[k] == 1 && key >= 1 && static_cast<std::size_t>(key) < flags.size() && flags[static_cast<std::size_t>(key)] == 1;
    }
}

void setDisplayLayersForDraw(ModelStore& s)
{
    s.displayLayers = {};
    s.displayLayers[1] = 1;
    if (s.draw.drawMethod >= 0 && s.draw.drawMethod <= 3)
        s.displayLayers[2] = 1;
    if (s.draw.showAxes == 1)
        s.displayLayers[12] = 1;
}

/// Everything after "END ": material files, geometry, names, menus.
void prepareLoadedModel(Reading& rd)
{
    ModelStore& s = rd.store;
    auto& w = s.window;
    auto& a = s.analysis;
    auto& res = s.results;
    if (s.materialFiles.modelFileCount > 0)
        loadModelMaterialFiles(s, rd.ctx.env, rd.ctx.messages);

    // Results of another mesh (a model subdivided and saved after its solve, or a file whose
    // records do not fit its elements) are not offered for display: their values would be
    // read as this model's. The sources stay.
    const bool resultsBelong = resultsBelongToModel(s);
    if (!resultsBelong)
        for (const char* n : kResultDisplayMenus)
            w.setEnabled(n, false);
    const int forcePresent = a.totalForceResults.present + a.emForceResults.present + a.mmForceResults.present;
    const std::int64_t forceCount =
        static_cast<std::int64_t>(res.totalForce.count) + res.emForce.count + res.mmForce.count;
    w.setEnabled("mnuForceInfo", resultsBelong && forcePresent > 0 && forceCount > 0);
    if (s.elements.count > 0) {
        w.setEnabled("mnuCurrentedit", true);
        w.setEnabled("mnuMagedit", true);
    }
    // The field tools are offered for a model with sources whatever its results: they then
    // compute from the sources alone and say so.
    if ((resultsBelong && a.analysisMethod == 0) || hasFieldSources(s))
        for (const char* n : kFieldMenus)
            w.setEnabled(n, true);
    w.backColour = s.colours.background;
    s.caches = DrawCacheFlags{};
    s.image.valid = 0;

    if (s.nodes.count > 0) {
        s.nodes.used.assign(static_cast<std::size_t>(s.nodes.count) + 1, 0);
        s.selection.pickedNodes.assign(static_cast<std::size_t>(s.nodes.count) + 1, 0);
    }
    auto& el = s.elements;
    el.faceNormalCount = el.count;
    el.faceNormal.assign(static_cast<std::size_t>(el.count) + 1, FaceData{});
    el.faceCentre.assign(static_cast<std::size_t>(el.count) + 1, FaceData{});
    s.image.elements.faceNormal.clear();

    std::vector<std::string> appended;
    int problem = 0;
    bool anyLive = false;
    std::vector<std::int32_t> twisted;
    const std::int32_t step = std::max<std::int32_t>(1, el.count / 5);
    for (std::int32_t e = 1; e <= el.count; ++e) {
        if (e % step == 0)
            rd.progressTo(rd.progress += 0.2);
        const auto k = static_cast<std::size_t>(e);
        if (el.live[k] != 1)
            continue;
        anyLive = true;
        requireCornerNodes(s, e);
        try {
            if (fixElementOrientation(s, e) == OrientationFix::Twisted)
                twisted.push_back(e);
            computeElementGeometry(s, e);
        } catch (const DegenerateFace&) {
            readFailed();
        }
        const int t = el.type[k];
        const int firstUnused = (t == 2 || t == 6) ? 7 : (t == 3 || t == 7) ? 5 : 9;
        for (int slot = firstUnused; slot <= 8; ++slot)
            el.nodes[k][static_cast<std::size_t>(slot)] = 1;
        if (const int p = resolveElementMaterial(rd, e, appended))
            problem = p;
    }
    rd.progressTo(1.0);

    for (auto it = appended.rbegin(); it != appended.rend(); ++it)
        rd.ctx.messages.show({"WK500", trimmedForMessage(*it) + " が材質ファイルにありません。新たに定義しました。",
                              kFileCaption});
    if (!twisted.empty()) {
        // Left as they are (any order would read back changed), and said once per read.
        std::string text = "ねじれた形状の要素があります（要素 " + std::to_string(twisted.front());
        if (twisted.size() > 1)
            text += " ほか " + std::to_string(twisted.size() - 1) + " 個";
        rd.ctx.messages.show({"WK501", text + "）。そのまま読み込みました。", kFileCaption});
    }
    if (problem != 0) {
        if (s.materials.count == 0)
            appendMaterial(s.materials, "NoName", 1);
        rd.ctx.messages.show({problem == 1 ? "UK574" : "UK575", "未定義の材質が使われています", kFileCaption});
    }
    resolveDisplayMaterials(s, rd.work);
    applySelectiveDisplay(s);

    if (s.draw.drawMethod == 7)
        for (const char* n : {"mnuMomdisp", "mnuFlux", "mnuCurrdisp", "mnuForcedisp", "mnuEMForceDisp",
                              "mnuMMForceDisp", "mnuMagdisp"})
            w.setEnabled(n, false);
    showModelCounts(s);
    rd.progressTo(0.0);
    std::error_code ec;
    w.setEnabled("mnuSolverImmediate",
                 anyLive && std::filesystem::exists(rd.ctx.env.programFolder / kSolverProgram, ec));
    setDisplayLayersForDraw(s);
}

bool readInto(ModelStore& store, io::BinaryReader& r, const ModelFileContext& ctx, ModelReadHost& host,
              const std::string& file)
{
    Reading rd{store, ctx, host, {}};
    resetMenusForRead(store.window);
    store.selection.pickedNodeCount = 0;
    store.selection.pickedElementCount = 0;
    rd.progressTo(0.05);
    clearModel(store);
    try {
        records::readHeadRecord(r, store);
        rd.progressTo(0.1);
        readRecords(rd, r);
        prepareLoadedModel(rd);
    } catch (const RecordFailure& f) {
        host.showProgress(0.0);
        ctx.messages.show({f.code, failureText(f.text, file), kFileCaption});
        return false;
    } catch (const std::exception&) {
        host.showProgress(0.0);
        ctx.messages.show({"UK501", failureText(kReadFailed, file), kFileCaption});
        return false;
    }
    return true;
}

/// The read on a copy, swapped in on success; then the images and the picture. A failure
/// names `file` when it is not empty.
bool readSwapped(ModelStore& store, io::BinaryReader& r, const ModelFileContext& ctx, bool rebuildMaterials,
                 const std::string& file)
{
    NullHost nullHost;
    ModelReadHost& host = ctx.host ? *ctx.host : nullHost;
    ModelStore work = store;
    if (rebuildMaterials)
        rebuildBaseMaterialList(work, ctx.env, ctx.messages);
    if (!readInto(work, r, ctx, host, file))
        return false;
    store = std::move(work);
    if (store.draw.wholeSymmetricModel == 1) {
        host.buildSymmetryImages(store);
        store.image.valid = 1;
    }
    host.drawLoadedModel(store);
    return true;
}

bool readPath(ModelStore& store, const std::filesystem::path& path, const ModelFileContext& ctx, bool rebuild)
{
    const std::string file = ctx.failureNamesFile ? path.string() : std::string();
    io::BinaryReader r;
    try {
        r = io::BinaryReader::fromFile(path);
    } catch (const std::exception&) {
        ctx.messages.show({"UK501", failureText(kReadFailed, file), kFileCaption});
        return false;
    }
    return readSwapped(store, r, ctx, rebuild, file);
}

} // namespace

void clearModel(ModelStore& s)
{
    s.nodes = NodeTable{};
    s.elements = ElementTable{};
    s.image.clear();
    s.newElement.group = 0;
    s.newElement.material = 0;
    s.newElement.type = 0;
    s.results.clear();
    s.symmetry.clearPlanes();
    s.selective.groupFlagCount = 0;
    s.selective.materialFlagCount = 0;
}

bool hasFieldSources(const ModelStore& s)
{
    if (s.elements.count <= 0)
        return false;
    auto marked = [](const VectorSet& v) {
        std::vector<char> m(static_cast<std::size_t>(v.count) + 1, 0);
        bool any = false;
        for (std::int32_t g = 1; g <= v.count; ++g) {
            const auto k = static_cast<std::size_t>(g);
            if (v.present[k] == 1 && v.x[k] * v.x[k] + v.y[k] * v.y[k] + v.z[k] * v.z[k] > 0.0)
                m[k] = any = true;
        }
        return std::pair{m, any};
    };
    const auto [current, anyCurrent] = marked(s.results.current);
    const auto [magnet, anyMagnet] = marked(s.results.magnet);
    if (!anyCurrent && !anyMagnet)
        return false;
    for (std::int32_t e = 1; e <= s.elements.count; ++e) {
        const auto k = static_cast<std::size_t>(e);
        if (s.elements.live[k] != 1)
            continue;
        const std::int32_t g = s.elements.group[k];
        if (g >= 1 && g <= s.results.current.count && current[static_cast<std::size_t>(g)])
            return true;
        if (g >= 1 && g <= s.results.magnet.count && magnet[static_cast<std::size_t>(g)])
            return true;
    }
    return false;
}

bool readModelFile(ModelStore& store, const std::filesystem::path& path, const ModelFileContext& ctx)
{
    return readPath(store, path, ctx, false);
}

bool openModelFile(ModelStore& store, const std::filesystem::path& path, const ModelFileContext& ctx)
{
    return readPath(store, path, ctx, true);
}

bool readModelBytes(ModelStore& store, std::vector<std::uint8_t> bytes, const ModelFileContext& ctx)
{
    io::BinaryReader r(std::move(bytes));
    return readSwapped(store, r, ctx, false, {});
}

} // namespace kv::prepost
