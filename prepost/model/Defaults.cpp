/*
 * Sets up the model store at start-up and for each new model: menu enable states, colour palettes,
 * the view's rotation matrix, the starting zoom and the progress indicator. initialiseApplication
 * replaces the whole store, keeping only the window metrics and the paint callback.
 * resetForNewModel clears the model's data in place, keeping a few analysis and window settings.
 * Both finish by resetting the status labels and applying the start menu states. The zoom reads
 * the toolbar and status bar flags, so those flags must be set before computeStartZoom runs.
 */
#include "prepost/model/Defaults.h"

#include "platform/text/Numbers.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace kv::prepost {

namespace {

// Menu states that start-up and New Model set; every other item keeps its design state.
const char* const kEnabledAtStart[] = {
    "mnuOpen", "mnuSave", "mnuNamedsave", "mnuClip", "mnuPrint", "mnuPrintSetUp", "mnuImgSave",
    "mnuPstop", "mnuNodecri", "mnuElemcri", "mnuTrans", "mnuMirror", "mnuRotate", "mnuCurrentin",
    "mnuMagin", "mnuAnlcon", "mnuBound", "mnuMirrored", "mnuDraw", "mnuFit", "mnuWindow",
    "mnuScale", "mnuView", "mnuArwlen", "mnuSeldisp", "mnuDrawopt", "mnuCustom", "mnuIniset",
    "mnuManual", "mnuVerdisp"};
// This list is applied after the enabled list, so a name in both ends up disabled.
const char* const kDisabledAtStart[] = {
    "mnuSolverImmediate", "mnuDelete", "mnuElemdiv", "mnuElemtype", "mnuCgo", "mnuCurrentedit",
    "mnuMagedit", "mnuCcnsl", "mnuMomdisp", "mnuFlux", "mnuCurrdisp", "mnuForcedisp",
    "mnuEMForceDisp", "mnuMMForceDisp", "mnuMagdisp", "mnuContour", "mnuBabs", "mnuPerm",
    "mnuBCal", "mnuBgraph", "mnuGraph", "mnuGraphCond", "mnuForceInfo", "mnuCrossFlux",
    "mnuNodepos", "mnuElemhlp"};

// The error_code overload makes a missing or unreadable folder give false instead of throwing.
bool programExists(const ProgramEnvironment& env, const char* name)
{
    std::error_code ec;
    return std::filesystem::exists(env.programFolder / name, ec);
}

void setStartMenuStates(ModelStore& store, const ProgramEnvironment& env)
{
    auto& w = store.window;
    for (const char* name : kEnabledAtStart)
        w.setEnabled(name, true);
    for (const char* name : kDisabledAtStart)
        w.setEnabled(name, false);
    // The background solver item is enabled only when the batch program exists in the program
    // folder.
    w.setEnabled("mnuSolverBackGround", programExists(env, kBatchProgram));
}

void resetStatusLabels(ModelStore& store)
{
    // A value of 0 wraps to 0, which resets the indicator and repaints the status area at once.
    showProgress(store, 0.0);
    store.window.lblElemnum = "0";
    store.window.lblNodenum = "0";
    store.window.lblGuide.clear();
    store.window.toolbarEnabled = store.window.toolbarVisible = true;
    store.window.statusEnabled = store.window.statusVisible = true;
}


// Joins with '/' unless the folder already ends in one. An empty folder gives "/" followed by the
// file name.
std::string helpFilePath(const ProgramEnvironment& env)
{
    std::string folder = env.programFolder.string();
    if (!folder.empty() && folder.back() == '/')
        return folder + kHelpFileName;
    return folder + "/" + kHelpFileName;
}

} // namespace

std::array<Colour, 17> contourColourScale()
{
    // Seventeen steps run from blue (index 0) through green (index 8) to red (index 16), each
    // moving about 32 from one channel to the other.
    return {rgb(0, 0, 255),   rgb(0, 31, 223),  rgb(0, 63, 191),  rgb(0, 95, 159),  rgb(0, 127, 127),
            rgb(0, 159, 95),  rgb(0, 191, 63),  rgb(0, 223, 31),  rgb(0, 255, 0),   rgb(31, 223, 0),
            rgb(63, 191, 0),  rgb(95, 159, 0),  rgb(127, 127, 0), rgb(159, 95, 0),  rgb(191, 63, 0),
            rgb(223, 31, 0),  rgb(255, 0, 0)};
}

void fillPalettes(ColourSettings& colours)
{
    colours.contour = contourColourScale();
    // Index 0 is a placeholder; groupColour only ever reads indices 1 to 10.
    colours.groupPalette = {0,
                            rgb(0, 0, 128),
                            rgb(0, 128, 0),
                            rgb(0, 128, 128),
                            rgb(128, 0, 0),
                            rgb(128, 0, 128),
                            rgb(0, 0, 0),
                            rgb(0, 128, 255),
                            rgb(128, 255, 0),
                            rgb(255, 128, 0),
                            rgb(255, 0, 128)};
}

Colour groupColour(const ColourSettings& colours, std::int32_t group)
{
    // The group is reduced mod 10 into 0..9, negatives included, and 0 then maps to 10. For
    // example, 13 gives 3, 20 gives 10, and -3 gives 7.
    int k = static_cast<int>(((group % 10) + 10) % 10);
    return colours.groupPalette[static_cast<std::size_t>(k == 0 ? 10 : k)];
}

void computeViewMatrix(ViewState& view)
{
    // Converts degrees to radians. The matrix is Rz(c)·Ry(b)·Rx(a), so the X rotation is applied
    // to a point first and the Z rotation last.
    const double a = view.angleX * 0.017453293;
    const double b = view.angleY * 0.017453293;
    const double c = view.angleZ * 0.017453293;
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    const double sc = std::sin(c), cc = std::cos(c);
    view.matrix = {{{cb * cc, sa * sb * cc - ca * sc, ca * sb * cc + sa * sc},
                    {cb * sc, sa * sb * sc + ca * cc, ca * sb * sc - sa * cc},
                    {-sb, sa * cb, ca * cb}}};
}

std::string singleText(double value) { return text::generalSingle(value); }

void computeStartZoom(ModelStore& store)
{
    const auto& m = store.window.metrics;
    const double toolbar = store.app.toolbarShown ? m.toolbarHeight : 0.0;
    const double status = store.app.statusBarShown ? m.statusHeight : 0.0;
    // The drawable height, less the bars that are shown, is made to hold 110 model units, with a
    // 10-unit margin at the left and above the status bar. For example, height 600, toolbar 30 and
    // status 20 give zoom 5, offsetX 50 and offsetY 530.
    store.view.zoom = (m.scaleHeight - toolbar - status) / 110.0;
    store.view.offsetX = 10.0 * store.view.zoom;
    store.view.offsetY = m.scaleHeight - status - 10.0 * store.view.zoom;
    store.window.txtScale = singleText(store.view.zoom);
}

double wrapProgress(double value)
{
    // NaN, infinities and anything not above 0.01 (negatives included) give 0. For example, 2.3
    // gives 0.3 and 2.0 gives 1.0.
    if (!std::isfinite(value) || !(value > 0.01))
        return 0.0;
    // Taking 1 off while above 1, in one step; an exact whole number stays full.
    if (value > 1.0) {
        value = std::fmod(value, 1.0);
        if (value == 0.0)
            value = 1.0;
    }
    return value;
}

void showProgress(ModelStore& store, double value)
{
    // The indicator runs round rather than stopping full.
    store.window.progress = wrapProgress(value);
    paintStatusNow(store);
}

void paintStatusNow(ModelStore& store)
{
    if (store.window.paintNow)
        store.window.paintNow();
}

void showModelCounts(ModelStore& store)
{
    store.window.lblNodenum = std::to_string(store.nodes.count);
    store.window.lblElemnum = std::to_string(store.elements.count);
}

void initialiseApplication(ModelStore& store, const ProgramEnvironment& env)
{
    const WindowMetrics metrics = store.window.metrics;
    // The paint callback and metrics belong to the window, so they are moved out before the store
    // is replaced and put back after.
    std::function<void()> paintNow = std::move(store.window.paintNow);  // the window's, not the model's
    store = ModelStore{};
    store.window.metrics = metrics;
    store.window.paintNow = std::move(paintNow);
    store.window.busyPointer = true;

    store.elements.nodes.assign(2, ElementSlots{});
    computeViewMatrix(store.view);
    // Start-up always counts both bars (they are shown at this point).
    store.app.toolbarShown = store.app.statusBarShown = 1;
    computeStartZoom(store);
    store.window.printOrientation = 1;
    fillPalettes(store.colours);

    resetStatusLabels(store);
    setStartMenuStates(store, env);
    // Hidden at design time, and they stay so.
    store.window.menus["mnuCrosflux"] = MenuItemState{false, false, false};
    store.window.menus["mnuContour"] = MenuItemState{false, false, false};
    store.window.setEnabled("mnuMtrMtn", programExists(env, kMaterialEditorProgram));
    store.window.helpFile = helpFilePath(env);
    store.window.busyPointer = false;
}

void resetForNewModel(ModelStore& store, const ProgramEnvironment& env)
{
    store.window.busyPointer = true;

    auto& a = store.analysis;
    // Only the force-condition work flag and the edit copy survive; every other analysis condition
    // returns to its default.
    const std::int16_t workWanted = a.forceConditionWork.wanted;
    const auto edit = a.forceConditionEdit;
    a = AnalysisConditions{};
    a.forceConditionWork.wanted = workWanted;
    a.forceConditionEdit = edit;

    store.nodes = NodeTable{};
    store.elements = ElementTable{};
    store.image.clear();
    store.results.clear();
    store.resultsValid = 0;

    store.symmetry.clearPlanes();

    store.materials = MaterialList{};
    store.materialFiles.modelFiles.clear();
    store.materialFiles.modelFileCount = 0;
    store.materialFiles.savedElementMaterialNames.clear();

    auto& f = store.file;
    f.pendingLogFlag = 0;
    f.pendingLogPath.clear();
    f.modelPath.clear();
    f.creatorKept = 0;
    f.creatorKind = 0;
    f.creatorVersion = 4;
    // The creator date is blanked to nineteen spaces.
    f.creatorDate = std::string(19, ' ');
    f.modelModified = 0;

    computeStartZoom(store); // with the bars as they are shown now
    store.view.projectedExtent = {};
    store.view.scrollUpdating = 0;

    store.draw.drawMethod = 0;
    store.draw.wholeSymmetricModel = 0;
    store.selective = SelectiveDisplay{};
    store.displayLayers = {};
    store.caches = DrawCacheFlags{};
    // Only the flux arrow scale is reset; the other arrow scales keep their values across a new
    // model.
    store.scales.fluxArrow = 10.0;

    auto& sel = store.selection;
    sel.pickedNodes.clear();
    sel.pickedNodeCount = 0;
    sel.pickedElements.clear();
    sel.pickedElementCount = 0;
    sel.rubberBand = {};
    sel.rectanglePick = 0;

    store.newElement.type = 1;
    store.newElement.magnetisationInputGroup = 1;
    store.newElement.magnetisationInputVector = {0, 0, 1};

    store.print = PrintLayout{};
    // Only the style and layout fields are reset from a default GraphSettings, along with the line
    // nodes; the other graph fields keep their values.
    const GraphSettings fresh;
    auto& g = store.graph;
    g.styleC = fresh.styleC;
    g.labelLayout = fresh.labelLayout;
    g.axisStyle = fresh.axisStyle;
    g.sheetOption = fresh.sheetOption;
    g.sheetBox = fresh.sheetBox;
    g.styleD = fresh.styleD;
    g.lineNodes = {};

    store.exchangeFlag = 0;
    store.window.printOrientation = 1;
    // The labels are reset and the menu states applied last, after all the model data has been
    // cleared.
    resetStatusLabels(store);
    setStartMenuStates(store, env);
    store.window.busyPointer = false;
}

} // namespace kv::prepost
